// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's table of Qt's own options against the Qt the program
// is built with: every dashed word Qt's libraries hold that Qt takes out of
// argv is an option the table accepts in the same form, and every option of
// the table is one Qt takes, or one the xcb plugin reads. Each question is
// put to a child of this program that makes a QApplication of the words.
// And the values of options that the window system's start takes from the
// same reading.

#include <cstdio>
#include <set>

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "system/command_line.h"

namespace {

constexpr const char* childMode = "TST_COMMAND_LINE_CHILD";
const ProgramInfo program{.name = "tst_command_line", .title = "", .version = "1", .description = "a test"};

// The child: "qt" prints how many of its arguments Qt left in argv, "help"
// answers its command line as a program would.
int child(int argc, char** argv)
{
    if (qgetenv(childMode) == "help")
        return answerCommandLine(argc, argv, program).value_or(0);
    QApplication app(argc, argv);
    std::printf("%d\n", argc - 1);
    return 0;
}

QByteArray runChild(const char* mode, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childMode, mode);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return "(no answer)";
    return process.readAllStandardOutput();
}

// How many of these arguments Qt takes out of argv.
int qtTakes(const QStringList& arguments)
{
    bool ok = false;
    const int left = runChild("qt", arguments).trimmed().toInt(&ok);
    return ok ? int(arguments.size()) - left : -1;
}

// A command line of these arguments, as main gets it.
struct CommandLine {
    explicit CommandLine(const QStringList& arguments)
    {
        words.emplace_back("tst_command_line");
        for (const QString& argument : arguments)
            words.push_back(argument.toLocal8Bit());
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
    }
    int argc() const { return int(words.size()); }

    std::vector<QByteArray> words;
    std::vector<char*> argv;
};

// Whether the program's own reading of its command line lets these through to Qt.
bool accepted(const QStringList& arguments)
{
    CommandLine line(arguments);
    return !answerCommandLine(line.argc(), line.argv.data(), program);
}

// A library of Qt's, as its file holds it.
QByteArray libraryBytes(const QString& library)
{
    QFile file(QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/" + library);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The words "-name" that a library of Qt's holds as strings.
std::set<QString> dashedWords(const QString& library)
{
    std::set<QString> words;
    const QByteArray bytes = libraryBytes(library);
    static const QRegularExpression dashed("^-[a-z][a-z]+$");
    for (const QByteArray& piece : bytes.split('\0'))
        if (piece.size() < 40 && dashed.match(QString::fromLatin1(piece)).hasMatch())
            words.insert(QString::fromLatin1(piece));
    return words;
}

// The table as the help shows it: each Qt option and whether it has a value.
std::vector<std::pair<QString, bool>> tableOfHelp()
{
    std::vector<std::pair<QString, bool>> options;
    const QList<QByteArray> lines = runChild("help", {"--help"}).split('\n');
    bool qts = false;
    static const QRegularExpression row("^  -([a-z]+)( [^ ]+)?  ");
    for (const QByteArray& line : lines) {
        if (line.startsWith("Qt's own options"))
            qts = true;
        const QRegularExpressionMatch match = row.match(QString::fromLatin1(line));
        if (qts && match.hasMatch())
            options.emplace_back(match.captured(1), match.hasCaptured(2));
    }
    return options;
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

  private slots:
    // The window system's start asks the command line for the values of
    // -platform and -display: read as the answer reads it, so that a value
    // is never taken for an option, nor an option for a value; the last
    // one given counts, as with Qt; none, or a line that the answer refuses
    // up to the option, gives none.
    void optionValues_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        const auto row = [](const char* name, const char* arguments, const char* option, const char* value) {
            QTest::newRow(name) << QString(arguments) << QString(option) << QString(value);
        };
        row("one dash", "-platform offscreen", "platform", "offscreen");
        row("two dashes", "--platform offscreen", "platform", "offscreen");
        row("after another's value", "-display :3 -platform xcb", "display", ":3");
        row("the last one", "-platform a --platform b", "platform", "b");
        row("after a switch", "-reverse -platform xcb", "platform", "xcb");
        row("joined", "-style=fusion", "style", "fusion");
        row("an option as a value", "-title -display -platform xcb", "display", "");
        row("a value as an option", "-title -display -platform xcb", "platform", "xcb");
        row("the value is the title's", "-title -platform", "platform", "");
        row("not given", "-display :3", "platform", "");
        row("no value", "-platform", "platform", "");
        row("after a mistake", "jewels -platform xcb", "platform", "");
        row("before a mistake", "-platform xcb jewels", "platform", "xcb");
        row("before the end of options", "-platform offscreen --", "platform", "offscreen");
        row("two dashes, then the end", "--display :3 --", "display", ":3");
        row("after the end of options", "-- -platform xcb", "platform", "");
    }
    void optionValues()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, option);
        QFETCH(QString, value);
        CommandLine line(arguments.split(' ', Qt::SkipEmptyParts));
        const std::string given = qtOptionValue(line.argc(), line.argv.data(), option.toStdString());
        QCOMPARE(QString::fromStdString(given), value);
    }

    // A "--" that ends the command line, as wrappers end theirs, is
    // accepted alone and after Qt's options, which Qt still takes out of
    // argv before it; anything after it is a stray argument (the line is
    // refused before Qt sees it).
    void endOfOptions_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("qtTakes");
        const auto row = [](const char* arguments, bool accepted, int qtTakes) {
            QTest::newRow(arguments) << QString(arguments) << accepted << qtTakes;
        };
        row("--", true, 0);
        row("-platform offscreen --", true, 2);
        row("--platform offscreen --", true, 2);
        row("-reverse -style=fusion --", true, 2);
        row("-style --", true, 2); // the style's value
        row("-- jewels", false, 0);
        row("-- -platform offscreen", false, 0);
        row("-- --", false, 0);
        row("-platform offscreen -- --", false, 0);
    }
    void endOfOptions()
    {
        QFETCH(QString, arguments);
        const QStringList words = arguments.split(' ', Qt::SkipEmptyParts);
        QTEST(accepted(words), "accepted");
        QFETCH(bool, accepted);
        if (accepted)
            QTEST(qtTakes(words), "qtTakes");
    }

    // Each dashed word of Qt's core, gui and widgets libraries that Qt
    // reads from argv, with the value after it or joined to it by "=", the
    // program lets through to Qt as it stands.
    void everyOptionQtTakesIsKnown()
    {
        std::set<QString> words;
        for (const char* library : {"libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6"}) {
            const std::set<QString> some = dashedWords(library);
            QVERIFY2(!some.empty(), library);
            words.insert(some.begin(), some.end());
        }
        QVERIFY(words.count("-platform"));
        int taken = 0;
        for (const QString& word : words) {
            const QStringList apart{word, "offscreen"}, joined{word + "=offscreen"};
            // Words that Qt 6 takes and does nothing with, as it once did
            // with Qt 3's; the program refuses them.
            if (word == "-qdevel" || word == "-qdebug")
                continue;
            const int apartTaken = qtTakes(apart);
            QVERIFY2(apartTaken >= 0, qPrintable(word));
            if (apartTaken > 0) {
                QVERIFY2(accepted(apart.mid(0, apartTaken)), qPrintable(word));
                ++taken;
            }
            if (qtTakes(joined) == 1)
                QVERIFY2(accepted(joined), qPrintable(word + "=offscreen"));
        }
        QVERIFY(taken > 10);
    }

    // Each option of the table is one Qt takes out of argv here, on the
    // offscreen platform, with its value when the table gives it one; or
    // one that Qt reads only on xcb (-display, -geometry, ...), which is
    // then a word of the xcb plugin's or of QGuiApplication's. -sync, which
    // Qt 6 no longer reads, is kept so that older command lines still start.
    void everyKnownOptionIsQts()
    {
        const auto table = tableOfHelp();
        QVERIFY(table.size() > 10);
        // Searched in the libraries' bytes, not their string tables: a newer
        // compiler may build a short word into the code that compares it.
        QByteArray xcb = libraryBytes("libQt6XcbQpa.so.6");
        QVERIFY(xcb.contains("-display"));
        for (const char* library : {"libQt6Gui.so.6", "libQt6Widgets.so.6", "libQt6Core.so.6"})
            xcb += libraryBytes(library);
        for (const auto& [name, hasValue] : table) {
            if (name == "sync")
                continue;
            QStringList arguments{"-" + name};
            if (hasValue)
                arguments << "offscreen";
            const int taken = qtTakes(arguments);
            if (taken == 0 && xcb.contains(("-" + name).toLatin1()))
                continue;
            QVERIFY2(taken == int(arguments.size()), qPrintable(arguments.join(' ')));
        }
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(childMode))
        return child(argc, argv);
    QApplication app(argc, argv);
    CommandLineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_command_line.moc"
