// SPDX-License-Identifier: GPL-3.0-or-later
// A window as assistive technology reads it: a frame named by its title,
// its controls, and the words of what its canvas draws, each told as it
// changes and only then; a label that is an alert.

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include "accessible.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/test_seam.h"
#include "toolkit_window.h"

using Events = ToldEvents::Events;

// A window of the design's size, shown, with a canvas font of the game's.
struct ShownWindow {
    Form form;

    ShownWindow()
    {
        form.setBounds(20, 30, 526, 900);
        form.setCaption("A Window");
        form.canvas().setFontSize(16);
        form.canvas().setFontStyle(FontStyle::Bold);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(TestSeam::widget(form)));
    }

    // Where a text drawn at (x, y) is on the screen, as wide as the canvas
    // draws it and a line high.
    QRect drawnAt(int x, int y, const std::string& text)
    {
        const QPoint corner = TestSeam::widget(form)->mapToGlobal(QPoint(x, y));
        return QRect(corner, QSize(form.canvas().textWidth(text), TestSeam::textHeight(form.canvas())));
    }
};

class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { setUpToolkit(); }

    // The window is a frame (QAccessible::Window) named by its title, whose
    // children are its controls, a label named by its text; until its code
    // tells of its canvas, nothing more.
    void windowIsAFrameNamedByItsTitle()
    {
        Form form;
        form.setCaption("Jewels Here");
        Label label(form);
        label.setCaption("a label");
        Button button(form);
        button.setCaption("PRESS");
        QAccessibleInterface* window = accessibleWindow(form);
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(nameOf(window), QString("Jewels Here"));
        QCOMPARE(window->childCount(), 2);
        QCOMPARE(nameOf(onlyChild(window, QAccessible::StaticText)), QString("a label"));
        QCOMPARE(nameOf(onlyChild(window, QAccessible::Button)), QString("PRESS"));
        form.setCaption("Renamed");
        QCOMPARE(nameOf(window), QString("Renamed"));
    }

    // A status line joins the window's children when first told, where the
    // canvas draws it; each new text is one name change of that same node,
    // and the same text again tells nothing.
    void statusTellsEachChange()
    {
        ShownWindow w;
        ToldEvents told;
        QAccessibleInterface* window = accessibleWindow(w.form);
        const int controls = window->childCount();
        w.form.tellStatus({317, 160, "SCORE: 0"});
        QAccessibleInterface* status = onlyChild(window, QAccessible::StaticText);
        QVERIFY(status);
        QCOMPARE(window->childCount(), controls + 1);
        QCOMPARE(window->indexOfChild(status), controls);
        QCOMPARE(status->parent(), window);
        QCOMPARE(nameOf(status), QString("SCORE: 0"));
        QCOMPARE(status->rect(), w.drawnAt(317, 160, "SCORE: 0"));
        QVERIFY(!status->state().invisible);
        QCOMPARE(told.take(status), Events{QAccessible::ObjectCreated});

        w.form.tellStatus({317, 160, "SCORE: 0"});
        QCOMPARE(told.take(status), Events{});
        w.form.tellStatus({317, 160, "SCORE: 12"});
        QCOMPARE(onlyChild(window, QAccessible::StaticText), status);
        QCOMPARE(nameOf(status), QString("SCORE: 12"));
        QCOMPARE(status->rect(), w.drawnAt(317, 160, "SCORE: 12"));
        QCOMPARE(told.take(status), Events{QAccessible::NameChanged});
    }

    // A list: named by its title, a row a list item named by its text, the
    // marked row alone selected, each where the canvas draws it, the list
    // spanning them all. A new telling tells only what changed, of the
    // same nodes: a row's text, the mark leaving one row and joining
    // another; rows of another number are new nodes.
    void listTellsRowsAndMark_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("marked");
        QTest::addColumn<QList<int>>("renamed"); // rows told a new name, from 1
        QTest::addColumn<int>("unmarked");       // the row the mark left, 0 for none
        QTest::addColumn<int>("newlyMarked");
        QTest::newRow("nothing new") << QStringList{"9", "7", "5"} << 2 << QList<int>{} << 0 << 0;
        QTest::newRow("the mark moves") << QStringList{"9", "7", "5"} << 3 << QList<int>{} << 2 << 3;
        QTest::newRow("a score enters") << QStringList{"9", "8", "7"} << 2 << QList<int>{2, 3} << 0 << 0;
        QTest::newRow("no mark") << QStringList{"9", "7", "5"} << 0 << QList<int>{} << 2 << 0;
        QTest::newRow("past the rows") << QStringList{"9", "7", "5"} << 6 << QList<int>{} << 2 << 0;
        QTest::newRow("an empty row") << QStringList{"9", "", "5"} << 1 << QList<int>{2} << 2 << 1;
    }
    void listTellsRowsAndMark()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, marked);
        QFETCH(QList<int>, renamed);
        QFETCH(int, unmarked);
        QFETCH(int, newlyMarked);
        ShownWindow w;
        const auto tell = [&](const QStringList& texts, int mark) {
            std::vector<DrawnText> drawn;
            for (int k = 0; k < texts.size(); ++k)
                drawn.push_back({360, 522 + 30 * k, texts[k].toStdString()});
            w.form.tellList({340, 485, "BEST"}, drawn, mark);
        };
        ToldEvents told;
        tell({"9", "7", "5"}, 2);
        QAccessibleInterface* list = onlyChild(accessibleWindow(w.form), QAccessible::List);
        QVERIFY(list);
        QCOMPARE(told.take(list), Events{QAccessible::ObjectCreated});
        const ReadList first = readList(list);
        QCOMPARE(first.title, QString("BEST"));
        QCOMPARE(first.rows, (QStringList{"9", "7", "5"}));
        QCOMPARE(first.selected, QList<int>{2});
        std::vector<QAccessibleInterface*> items = childrenOf(list, QAccessible::ListItem);
        QCOMPARE(items.size(), size_t(3));
        QRect span = w.drawnAt(340, 485, "BEST");
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(items[size_t(k)]->parent(), list);
            QCOMPARE(list->indexOfChild(items[size_t(k)]), k);
            QCOMPARE(items[size_t(k)]->rect(), w.drawnAt(360, 522 + 30 * k, first.rows[k].toStdString()));
            QVERIFY(items[size_t(k)]->state().selectable);
            span |= items[size_t(k)]->rect();
        }
        QCOMPARE(list->rect(), span);
        QCOMPARE(list->childAt(span.left() + 21, span.top() + 37 + 30), items[1]);

        tell(rows, marked);
        const ReadList then = readList(list);
        QCOMPARE(then.title, QString("BEST"));
        QCOMPARE(then.rows, rows);
        QCOMPARE(then.selected, marked >= 1 && marked <= 3 ? QList<int>{marked} : QList<int>{});
        QCOMPARE(childrenOf(list, QAccessible::ListItem), items); // the same nodes
        auto all = told.take();
        for (int k = 1; k <= 3; ++k) {
            Events expected;
            if (renamed.contains(k))
                expected.push_back(QAccessible::NameChanged);
            if (k == unmarked)
                expected.push_back(QAccessible::SelectionRemove);
            if (k == newlyMarked)
                expected.push_back(QAccessible::SelectionAdd);
            QCOMPARE(all[QAccessible::uniqueId(items[size_t(k - 1)])], expected);
            all.erase(QAccessible::uniqueId(items[size_t(k - 1)]));
        }
        QVERIFY2(all.empty(), "told other nodes of it");

        // Four rows: new items, the old ones gone, the list told it was reordered.
        std::vector<QAccessible::Id> old;
        for (QAccessibleInterface* item : items)
            old.push_back(QAccessible::uniqueId(item));
        tell({"9", "7", "5", "3"}, 4);
        QCOMPARE(readList(list).rows, (QStringList{"9", "7", "5", "3"}));
        QCOMPARE(readList(list).selected, QList<int>{4});
        QCOMPARE(told.take(list), Events{QAccessible::ObjectReorder});
        for (QAccessible::Id id : old)
            QVERIFY(!QAccessible::accessibleInterface(id));
    }

    // A label is read by its text; one marked as an alert is one, invisible
    // while hidden (e2e screen_reader.sh hears it told as it shows).
    void alertLabel()
    {
        ShownWindow w;
        Label label(w.form);
        label.setCaption("game over");
        label.setVisible(false);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(TestSeam::widget(label));
        QCOMPARE(node->role(), QAccessible::StaticText);
        label.setAlert(true);
        QCOMPARE(node->role(), QAccessible::AlertMessage);
        QCOMPARE(nameOf(node), QString("game over"));
        QVERIFY(node->state().invisible);
        label.setVisible(true);
        QVERIFY(!node->state().invisible);
        QCOMPARE(nameOf(node), QString("game over"));
        label.setCaption("over");
        QCOMPARE(nameOf(node), QString("over"));
        label.setAlert(false);
        QCOMPARE(node->role(), QAccessible::StaticText);
    }

    // The canvas's words go with their window: the cache forgets them.
    void wordsGoWithTheirWindow()
    {
        std::vector<QAccessible::Id> ids;
        {
            ShownWindow w;
            w.form.tellStatus({10, 10, "a"});
            w.form.tellList({10, 40, "t"}, {{10, 70, "1"}, {10, 100, "2"}}, 1);
            QAccessibleInterface* window = accessibleWindow(w.form);
            QAccessibleInterface* list = onlyChild(window, QAccessible::List);
            for (QAccessibleInterface* node :
                 {onlyChild(window, QAccessible::StaticText), list, list->child(0), list->child(1)})
                ids.push_back(QAccessible::uniqueId(node));
            for (QAccessible::Id id : ids)
                QVERIFY(QAccessible::accessibleInterface(id));
        }
        for (QAccessible::Id id : ids)
            QVERIFY(!QAccessible::accessibleInterface(id));
    }

    // A window shrunk to fit a small screen: a told text is where a label
    // of the same corner is, at the window's scale.
    void wordsFollowTheScale()
    {
        ScreenRoom room(400, 500);
        ShownWindow w;
        Label label(w.form);
        label.setCaption("x");
        label.setBounds(317, 160, 0, 0);
        w.form.tellStatus({317, 160, "SCORE: 0"});
        const auto texts = childrenOf(accessibleWindow(w.form), QAccessible::StaticText);
        QCOMPARE(texts.size(), size_t(2)); // the label, then the status
        QAccessibleInterface* status = texts[1];
        QCOMPARE(nameOf(status), QString("SCORE: 0"));
        const QRect rect = status->rect();
        QCOMPARE(rect.topLeft(), TestSeam::widget(label)->mapToGlobal(QPoint(0, 0)));
        QVERIFY2(rect.width() < w.form.canvas().textWidth("SCORE: 0"),
                 qPrintable(QString::number(rect.width())));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
