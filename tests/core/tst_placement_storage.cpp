/*
 * Tests PlacementStorage, which saves a window's normal geometry and state, plus chosen properties
 * of named child controls, into a LayoutIni section, and later restores them. Form builds one
 * control of each kept kind, and keepAll registers them. Host places a window either on its own or
 * inside a QMdiArea. applyState and hasState map the stored state numbers 0, 1 and 2 to normal,
 * minimized and maximized. The tests cover a save and restore through the file, the keys each
 * Placement kind writes, clamping onto the screen, values that cannot be used, and errors when
 * registering controls.
 */
#include "layout_file_test.h"
#include "core/app_error.h"
#include "core/layout_ini.h"
#include "widgets/placement_storage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>
#include <utility>

using Placement = PlacementStorage::Placement;
using Property = PlacementStorage::Property;

namespace {
// Used both as the form's object name and as its section name.
const QString quickNote = QStringLiteral("TFrmQuickNote");

// A form with one control of each kind a window keeps.
class Form : public QWidget {
public:
    Form() {
        setObjectName(quickNote);
        auto* layout = new QVBoxLayout(this);
        // Returns the same typed pointer, so each field keeps its own control type.
        const auto named = [&](auto* widget, const char* name) {
            widget->setObjectName(QLatin1String(name));
            layout->addWidget(widget);
            return widget;
        };
        edit = named(new QLineEdit, "SearchEdit");
        check = named(new QCheckBox(QStringLiteral("Don't show")), "WelcomeCheck");
        byName = named(new QRadioButton(QStringLiteral("Name")), "ByNameRadio");
        bySurname = named(new QRadioButton(QStringLiteral("Surname")), "BySurnameRadio");
        // Name starts checked, so restoring Surname must also uncheck it.
        byName->setChecked(true);
        tabs = named(new QTabWidget, "PageControl");
        for (int i = 0; i < 3; ++i)
            tabs->addTab(new QWidget, QStringLiteral("Page %1").arg(i));
        stack = named(new QStackedWidget, "RecordPages");
        for (int i = 0; i < 3; ++i)
            stack->addWidget(new QWidget);
        pickCombo = named(new QComboBox, "PortCombo");
        pickCombo->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3")});
        typedCombo = named(new QComboBox, "FilterCombo");
        // An editable combo keeps typed text, while the other combo can only select one of its
        // items by text.
        typedCombo->setEditable(true);
        memo = named(new QPlainTextEdit, "QuickNoteMemo");
        rich = named(new QTextEdit, "SignatureMemo");
        toolbar = named(new QToolBar, "MainToolbar");
        // An action, not a widget, parented to the form, still found by its object name.
        viewAction = new QAction(QStringLiteral("Main toolbar"), this);
        viewAction->setObjectName(QStringLiteral("ViewMainToolbarItem"));
        viewAction->setCheckable(true);
        viewAction->setChecked(true);
        // A plain QObject with a dynamic "directory" property, kept through the overload of
        // addControl that takes a property name.
        folderHolder = new QObject(this);
        folderHolder->setObjectName(QStringLiteral("PictureDialog"));
        folderHolder->setProperty("directory", QStringLiteral("/home"));
        resize(400, 500);
    }

    // Every control above with each property it keeps.
    void keepAll(PlacementStorage& storage) {
        // Each Property is paired with the space-separated names of the controls that keep it.
        const std::pair<Property, const char*> kept[] = {
            {Property::Text, "SearchEdit PortCombo FilterCombo"},
            {Property::Enabled, "SearchEdit"},
            {Property::Checked, "WelcomeCheck ByNameRadio BySurnameRadio ViewMainToolbarItem"},
            {Property::PageIndex, "PageControl RecordPages"},
            {Property::Lines, "QuickNoteMemo SignatureMemo"},
            {Property::Visible, "MainToolbar"}};
        for (const auto& [property, controls] : kept)
            for (const QString& control : QString::fromLatin1(controls).split(QLatin1Char(' ')))
                storage.addControl(control, property);
        storage.addControl(QStringLiteral("PictureDialog"), "directory");
    }

    QLineEdit* edit;
    QCheckBox* check;
    QRadioButton* byName;
    QRadioButton* bySurname;
    QTabWidget* tabs;
    QStackedWidget* stack;
    QComboBox* pickCombo;
    QComboBox* typedCombo;
    QPlainTextEdit* memo;
    QTextEdit* rich;
    QToolBar* toolbar;
    QAction* viewAction;
    QObject* folderHolder;
};

// The numbers match the WindowState value checked after a save.
void applyState(QWidget* window, int state) {
    if (state == 1)
        window->showMinimized();
    else if (state == 2)
        window->showMaximized();
    else
        window->showNormal();
}

bool hasState(const QWidget* window, int state) {
    const Qt::WindowStates s = window->windowState();
    switch (state) {
    case 1:
        return s.testFlag(Qt::WindowMinimized);
    case 2:
        // A minimized window can also carry the maximized flag, so maximized counts only when it
        // is not minimized.
        return s.testFlag(Qt::WindowMaximized) && !s.testFlag(Qt::WindowMinimized);
    default:
        return !(s & (Qt::WindowMinimized | Qt::WindowMaximized));
    }
}

// A window inside an MDI area, or on its own.
struct Host {
    // The area is shown and sized 900 by 700 so a child window has room for the 320 by 240
    // rectangle used below.
    explicit Host(bool mdi) {
        if (mdi) {
            area = std::make_unique<QMdiArea>();
            area->resize(900, 700);
            area->show();
        }
    }
    // Inside an area, the returned QMdiSubWindow frame is what gets moved, shown and checked.
    QWidget* place(QWidget* window) {
        if (!area)
            return window;
        return area->addSubWindow(window);
    }
    std::unique_ptr<QMdiArea> area;
};
} // namespace

class TestPlacementStorage : public LayoutFileTest {
    Q_OBJECT
private Q_SLOTS:
    void placementComesBack_data() {
        QTest::addColumn<bool>("mdi");
        QTest::addColumn<int>("state");
        for (const bool mdi : {false, true}) {
            const char* kind = mdi ? "mdi child" : "top-level";
            QTest::addRow("%s normal", kind) << mdi << 0;
            QTest::addRow("%s minimized", kind) << mdi << 1;
            QTest::addRow("%s maximized", kind) << mdi << 2;
        }
    }
    void placementComesBack() {
        QFETCH(bool, mdi);
        QFETCH(int, state);
        const QRect normal(40, 50, 320, 240);
        {
            Host host(mdi);
            auto* window = new QWidget;
            window->setObjectName(QStringLiteral("TFrmSchedule"));
            // Only a top-level window is deleted here; a window in an area belongs to its
            // subwindow.
            std::unique_ptr<QWidget> owner(mdi ? nullptr : window);
            QWidget* frame = host.place(window);
            LayoutIni ini(m_path);
            PlacementStorage storage(ini, window, QStringLiteral("TFrmSchedule"),
                                     Placement::PositionAndState);
            frame->setGeometry(normal);
            frame->show();
            // For an MDI child, exposure is awaited on the area that holds it.
            QVERIFY(QTest::qWaitForWindowExposed(mdi ? host.area.get() : frame));
            applyState(frame, state);
            QTRY_VERIFY(hasState(frame, state));
            // The normal rectangle is still reported while minimized or maximized, and that is
            // what is saved.
            QCOMPARE(storage.normalGeometry(), normal);
            // Saved inside the block, so everything is destroyed before the file is read back.
            storage.save();
        }
        const LayoutIni ini(m_path);
        QCOMPARE(ini.intValue(QStringLiteral("TFrmSchedule"), QStringLiteral("Width"), 0), normal.width());
        QCOMPARE(ini.intValue(QStringLiteral("TFrmSchedule"), QStringLiteral("WindowState"), -1), state);

        LayoutIni reread(m_path);
        Host host(mdi);
        auto* window = new QWidget;
        std::unique_ptr<QWidget> owner(mdi ? nullptr : window);
        QWidget* frame = host.place(window);
        PlacementStorage storage(reread, window, QStringLiteral("TFrmSchedule"), Placement::PositionAndState);
        // Restored before show(), so the stored state must take effect once the window appears.
        storage.restore();
        frame->show();
        QTRY_VERIFY(hasState(frame, state));
        QCOMPARE(storage.normalGeometry(), normal);
        frame->showNormal();
        // Leaving the restored state has to land on the saved normal rectangle.
        QTRY_COMPARE(frame->geometry(), normal);
    }

    void placementKindsWriteWhatTheyKeep() {
        LayoutIni ini(m_path);
        QWidget main;
        main.setGeometry(10, 20, 300, 200);
        PlacementStorage position(ini, &main, QStringLiteral("TFrmMDIMain"), Placement::PositionOnly);
        // PositionOnly writes only these four keys, with no WindowState.
        position.savePlacement();
        QCOMPARE(ini.keys(QStringLiteral("TFrmMDIMain")),
                 QStringList({QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                              QStringLiteral("Height")}));

        QWidget popup;
        auto* edit = new QLineEdit(&popup);
        edit->setObjectName(QStringLiteral("QuickSearchEdit"));
        edit->setText(QStringLiteral("Ann"));
        PlacementStorage none(ini, &popup, QStringLiteral("TFrmEmailPopup"), Placement::None);
        none.addControl(QStringLiteral("QuickSearchEdit"), Property::Text);
        none.save();
        // With Placement::None, only the control key is written, named section, dot, control,
        // underscore, property.
        QCOMPARE(LayoutIni(m_path).keys(QStringLiteral("TFrmEmailPopup")),
                 QStringList({QStringLiteral("TFrmEmailPopup.QuickSearchEdit_Text")}));
    }

    void windowComesBackWholeOnScreen_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("expected");
        // The expected rectangles depend on the available area of the test machine's primary
        // screen. QRect::right() is left plus width minus 1. For example, on a 1920-wide screen at
        // x 0, right() is 1919, so a 300-wide window flush with the right edge starts at 1620.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint origin = screen.topLeft();
        QTest::newRow("fits: kept") << QRect(origin + QPoint(10, 20), QSize(300, 200))
                                    << QRect(origin + QPoint(10, 20), QSize(300, 200));
        // Off every screen: into the nearest corner of the primary screen.
        QTest::newRow("off every screen")
            << QRect(20000, -20000, 300, 200) << QRect(screen.right() + 1 - 300, screen.top(), 300, 200);
        // Saved at a smaller scale: its right part would run off the screen.
        QTest::newRow("off the right edge") << QRect(screen.right() - 100, screen.top() + 50, 300, 200)
                                            << QRect(screen.right() + 1 - 300, screen.top() + 50, 300, 200);
        QTest::newRow("off the bottom edge")
            << QRect(screen.left() + 40, screen.bottom() - 10, 300, 200)
            << QRect(screen.left() + 40, screen.bottom() + 1 - 200, 300, 200);
        // A window larger than the screen is shrunk to the whole available area.
        QTest::newRow("larger than the screen")
            << QRect(screen.left() + 30, screen.top() + 30, screen.width() * 2, screen.height() + 5)
            << screen;
    }

    void windowComesBackWholeOnScreen() {
        QFETCH(QRect, stored);
        QFETCH(QRect, expected);
        LayoutIni ini(m_path);
        // Values go straight into the in-memory LayoutIni, and restore reads them from there
        // without a file.
        ini.setIntValue(QStringLiteral("TFrmMDIMain"), QStringLiteral("Left"), stored.left());
        ini.setIntValue(QStringLiteral("TFrmMDIMain"), QStringLiteral("Top"), stored.top());
        ini.setIntValue(QStringLiteral("TFrmMDIMain"), QStringLiteral("Width"), stored.width());
        ini.setIntValue(QStringLiteral("TFrmMDIMain"), QStringLiteral("Height"), stored.height());
        QWidget main;
        PlacementStorage storage(ini, &main, QStringLiteral("TFrmMDIMain"), Placement::PositionOnly);
        storage.restore();
        QCOMPARE(main.geometry(), expected);
    }

    void controlValuesComeBack() {
        {
            Form form;
            // Blanks at both ends, a semicolon, quotes and "=" must all survive the file.
            form.edit->setText(QStringLiteral("  Müller; \"x\" = y  "));
            form.edit->setEnabled(false);
            form.check->setChecked(true);
            form.bySurname->setChecked(true);
            form.tabs->setCurrentIndex(2);
            form.stack->setCurrentIndex(1);
            form.pickCombo->setCurrentIndex(2);
            form.typedCombo->setEditText(QStringLiteral("Category = \"Friends\""));
            form.memo->setPlainText(QStringLiteral("first line\n\n  third [line]\nC:\\Programme\\x\n"));
            form.rich->setPlainText(QStringLiteral("Regards,\nAnn"));
            form.toolbar->hide();
            form.viewAction->setChecked(false);
            form.folderHolder->setProperty("directory", QStringLiteral("/tmp/Bilder"));
            LayoutIni ini(m_path);
            PlacementStorage storage(ini, &form, quickNote, Placement::PositionAndState);
            form.keepAll(storage);
            storage.save(); // the form was never shown: visibility is still what the program set
        }
        const LayoutIni written(m_path);
        // The lines have their own section: "Count" and one "Item<n>" per line, the last one
        // empty because the text ends with a line break.
        const QString lines = QStringLiteral("TFrmQuickNote.QuickNoteMemo_Lines");
        QVERIFY(!written.contains(quickNote, lines));
        // The memo text split at its four newlines gives five lines: "first line", an empty line,
        // "  third [line]", the path and a final empty line. That makes Count 5 and Item4 empty.
        QCOMPARE(written.keys(lines), QStringList({QStringLiteral("Count"), QStringLiteral("Item0"),
                                                   QStringLiteral("Item1"), QStringLiteral("Item2"),
                                                   QStringLiteral("Item3"), QStringLiteral("Item4")}));
        QCOMPARE(written.intValue(lines, QStringLiteral("Count"), -1), 5);
        QCOMPARE(written.value(lines, QStringLiteral("Item2")), QStringLiteral("  third [line]"));
        QCOMPARE(written.value(lines, QStringLiteral("Item3")), QStringLiteral("C:\\Programme\\x"));
        QCOMPARE(written.value(lines, QStringLiteral("Item4")), QString());
        // A false flag is written as "0".
        QCOMPARE(written.value(quickNote, QStringLiteral("TFrmQuickNote.MainToolbar_Visible")),
                 QStringLiteral("0"));
        QCOMPARE(written.value(quickNote, QStringLiteral("TFrmQuickNote.PageControl_PageIndex")),
                 QStringLiteral("2"));
        QCOMPARE(written.value(quickNote, QStringLiteral("TFrmQuickNote.PictureDialog_directory")),
                 QStringLiteral("/tmp/Bilder"));

        LayoutIni ini(m_path);
        Form form;
        PlacementStorage storage(ini, &form, quickNote, Placement::PositionAndState);
        form.keepAll(storage);
        storage.restore();
        QCOMPARE(form.edit->text(), QStringLiteral("  Müller; \"x\" = y  "));
        QVERIFY(!form.edit->isEnabled());
        QVERIFY(form.check->isChecked());
        QVERIFY(form.bySurname->isChecked());
        // Checking Surname must leave Name unchecked.
        QVERIFY(!form.byName->isChecked());
        QCOMPARE(form.tabs->currentIndex(), 2);
        QCOMPARE(form.stack->currentIndex(), 1);
        QCOMPARE(form.pickCombo->currentText(), QStringLiteral("COM3"));
        QCOMPARE(form.typedCombo->currentText(), QStringLiteral("Category = \"Friends\""));
        QCOMPARE(form.memo->toPlainText(),
                 QStringLiteral("first line\n\n  third [line]\nC:\\Programme\\x\n"));
        QCOMPARE(form.rich->toPlainText(), QStringLiteral("Regards,\nAnn"));
        QVERIFY(form.toolbar->isHidden());
        QVERIFY(!form.viewAction->isChecked());
        QCOMPARE(form.folderHolder->property("directory").toString(), QStringLiteral("/tmp/Bilder"));
    }

    void unreadableValuesKeepTheCurrentOnes() {
        LayoutIni ini(m_path);
        const auto key = [](const char* control) -> QString {
            return quickNote + QLatin1Char('.') + QLatin1String(control);
        };
        // Page 7 does not exist among three tabs, "one" and "maybe" cannot be parsed, COM9 is not
        // an item, Visible is empty and Width is not a number. Each of these must leave the
        // control's current value alone.
        ini.setValue(quickNote, key("PageControl_PageIndex"), QStringLiteral("7"));
        ini.setValue(quickNote, key("RecordPages_PageIndex"), QStringLiteral("one"));
        ini.setValue(quickNote, key("WelcomeCheck_Checked"), QStringLiteral("maybe"));
        ini.setValue(quickNote, key("PortCombo_Text"), QStringLiteral("COM9"));
        ini.setValue(quickNote, key("MainToolbar_Visible"), QString());
        ini.setValue(quickNote, QStringLiteral("Width"), QStringLiteral("wide"));
        Form form;
        form.tabs->setCurrentIndex(1);
        form.pickCombo->setCurrentIndex(1);
        const QRect before = form.geometry();
        PlacementStorage storage(ini, &form, quickNote, Placement::PositionAndState);
        form.keepAll(storage);
        storage.restore();
        QCOMPARE(form.tabs->currentIndex(), 1);
        QCOMPARE(form.stack->currentIndex(), 0);
        QVERIFY(!form.check->isChecked());
        QCOMPARE(form.pickCombo->currentText(), QStringLiteral("COM2"));
        QVERIFY(!form.toolbar->isHidden());
        // An unreadable Width leaves the geometry as it was.
        QCOMPARE(form.geometry(), before);
        // With no WindowState stored, the form stays in the normal state.
        QVERIFY(hasState(&form, 0));
    }

    // Mistakes are caught when a control is registered: a name with no matching object, or a
    // property the control's kind cannot keep.
    void mistakesInTheListAreReported_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("property");
        QTest::newRow("no such control") << QStringLiteral("NoSuchEdit") << int(Property::Text);
        QTest::newRow("check box has no text to keep")
            << QStringLiteral("WelcomeCheck") << int(Property::Text);
        QTest::newRow("line edit has no pages") << QStringLiteral("SearchEdit") << int(Property::PageIndex);
        QTest::newRow("tabs have no lines") << QStringLiteral("PageControl") << int(Property::Lines);
    }
    void mistakesInTheListAreReported() {
        QFETCH(QString, control);
        QFETCH(int, property);
        LayoutIni ini(m_path);
        Form form;
        PlacementStorage storage(ini, &form, quickNote, Placement::None);
        try {
            storage.addControl(control, Property(property));
            QFAIL("accepted");
        } catch (const AppError& e) {
            // The error message names the control.
            QVERIFY2(e.message().contains(control), qPrintable(e.message()));
        }
        // An unknown property given by name is refused as well.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 storage.addControl(QStringLiteral("SearchEdit"), "noSuchProperty"));
    }
};

// The widgets need a full application object, unlike the GUI-less layout tests.
QTEST_MAIN(TestPlacementStorage)
#include "tst_placement_storage.moc"
