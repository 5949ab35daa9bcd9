// What the layout file and the sound check cost at start and exit: reading a full
// Quillory.ini (every window's section, a long Quick Note), saving it, checking a sound.
#include "core/layout_ini.h"
#include "core/sound_player.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Twelve window sections, each with five integer keys and 15 text keys, plus a 200-line note and
// an MDI Children count, are saved. The returned path stays valid only while dir lives.
QString fullLayout(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("Quillory.ini"));
    LayoutIni ini(path);
    for (int w = 0; w < 12; ++w) {
        const QString section = QStringLiteral("TFrmWindow%1").arg(w);
        for (const char* key : {"Left", "Top", "Width", "Height", "WindowState"})
            ini.setIntValue(section, QLatin1String(key), 100 + w);
        // Every third control (c = 0, 3, 6 …) gets a value with a leading space and a trailing
        // newline, and the others get a path with backslashes, so the file holds both kinds of
        // value.
        for (int c = 0; c < 15; ++c)
            ini.setValue(section, section + QStringLiteral(".Control%1_Text").arg(c),
                         c % 3 ? QStringLiteral("C:\\Programme\\Quillory\\x%1").arg(c)
                               : QStringLiteral(" quoted\n"));
    }
    QString note;
    for (int i = 0; i < 200; ++i)
        note += QStringLiteral("Line %1 of the quick note, with Umlaute äöü.\n").arg(i);
    ini.setValue(QStringLiteral("TFrmQuickNote"), QStringLiteral("TFrmQuickNote.QuickNoteMemo_Lines"), note);
    ini.setIntValue(QStringLiteral("MDI Children"), QStringLiteral("Count"), 8);
    ini.save();
    return path;
}

void LayoutIniRead(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = fullLayout(dir);
    for (auto _ : state) {
        // Each iteration times building a fresh LayoutIni over the saved file; DoNotOptimize keeps
        // the section count in use so the work is not dropped.
        LayoutIni ini(path);
        benchmark::DoNotOptimize(ini.sections().size());
    }
}
BENCHMARK(LayoutIniRead)->Unit(benchmark::kMicrosecond);

void LayoutIniSave(benchmark::State& state) {
    QTemporaryDir dir;
    LayoutIni ini(fullLayout(dir));
    // The same object is saved again and again with unchanged contents.
    for (auto _ : state)
        ini.save(); // write beside, flush to disk, rename
}
BENCHMARK(LayoutIniSave)->Unit(benchmark::kMicrosecond);

void CheckWaveFile(benchmark::State& state) {
    // The path comes from QUILLORY_SOUNDS_DIR at compile time, and the check's result is ignored.
    const QString path = QStringLiteral(QUILLORY_SOUNDS_DIR "/Birthday.wav");
    for (auto _ : state)
        SoundPlayer::checkWaveFile(path);
}
BENCHMARK(CheckWaveFile)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
