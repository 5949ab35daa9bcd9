#pragma once

#include "core/dialogs.h"

#include <QList>
#include <QString>
#include <QVariant>

// Dialogs whose answers the test queues in advance. Each call takes the next answer and
// records what was asked; a call with no queued answer, or of another kind than queued,
// fails the test, and so do answers left unused when the object is destroyed.
class ScriptedDialogs final : public Dialogs {
public:
    enum class Kind { YesNo, Inform, Warn, AbortRetry, OpenFile, SaveFile };
    struct Asked {
        Kind kind;
        QString title;
        QString text;
    };

    ~ScriptedDialogs() override;

    void answerYes() { queue(Kind::YesNo, true); }
    void answerNo() { queue(Kind::YesNo, false); }
    void expectInform() { queue(Kind::Inform, {}); }
    void expectWarn() { queue(Kind::Warn, {}); }
    void answerAbortRetry(AbortRetry answer) { queue(Kind::AbortRetry, int(answer)); }
    void answerOpenFile(const QString& path) { queue(Kind::OpenFile, path); }
    void answerSaveFile(const QString& path) { queue(Kind::SaveFile, path); }

    const QList<Asked>& asked() const { return m_asked; }
    QString lastText() const { return m_asked.isEmpty() ? QString() : m_asked.last().text; }
    int beeps() const { return m_beeps; }
    bool allAnswered() const { return m_answers.isEmpty(); }

    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override;
    void inform(QWidget* parent, const QString& title, const QString& text) override;
    void warn(QWidget* parent, const QString& title, const QString& text) override;
    AbortRetry askAbortRetry(QWidget* parent, const QString& title, const QString& text) override;
    void beep() override { ++m_beeps; }
    QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override;

private:
    struct Answer {
        Kind kind;
        QVariant value;
    };
    void queue(Kind kind, QVariant value) { m_answers.append({kind, std::move(value)}); }
    QVariant take(Kind kind, const QString& title, const QString& text);

    QList<Answer> m_answers;
    QList<Asked> m_asked;
    int m_beeps = 0;
};
