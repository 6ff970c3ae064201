// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader reads of the running programs, for the end-to-end
// scripts: it speaks AT-SPI over the session's accessibility bus, as Orca
// does, and prints what it finds.
//   reader enable | disable  turns accessibility on or off for programs
//                            that start from now on (org.a11y.Status.IsEnabled,
//                            as a screen reader sets it)
//   reader tree NAME         the accessible tree of the application NAME,
//                            a node a line:  ROLE "NAME" [STATES] @X,Y WxH
//                            (indented two blanks a level; the place on
//                            the screen; the states among active, focused,
//                            selected, showing, visible), status 1 when no
//                            application of that name is there
//   reader watch             asks to be told of changes, then prints each
//                            one as it comes until it is killed:
//                            name ROLE "NAME"          a node's name changed
//                            showing 0|1 ROLE "NAME"   it showed or went
//                            (after a first line "watching")

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>

namespace {

constexpr const char* accessible = "org.a11y.atspi.Accessible";

// An object on the bus: the connection that holds it and its path.
struct Node {
    QString service;
    QString path;
};

QDBusConnection a11yBus()
{
    QDBusInterface launcher("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", QDBusConnection::sessionBus());
    const QDBusReply<QString> address = launcher.call("GetAddress");
    if (!address.isValid()) {
        std::fprintf(stderr, "reader: no accessibility bus: %s\n", qPrintable(address.error().message()));
        std::exit(2);
    }
    return QDBusConnection::connectToBus(address.value(), "a11y");
}

QDBusMessage call(const QDBusConnection& bus, const Node& node, const char* interface, const char* method,
                  const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 10000);
}

QVariant property(const QDBusConnection& bus, const Node& node, const char* interface, const char* name)
{
    const QDBusMessage reply =
        call(bus, node, "org.freedesktop.DBus.Properties", "Get", {QString(interface), QString(name)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant();
}

QList<Node> children(const QDBusConnection& bus, const Node& node)
{
    QList<Node> nodes;
    const QDBusMessage reply = call(bus, node, accessible, "GetChildren");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return nodes;
    const QDBusArgument array = qvariant_cast<QDBusArgument>(reply.arguments().at(0));
    array.beginArray();
    while (!array.atEnd()) {
        Node child;
        QDBusObjectPath path;
        array.beginStructure();
        array >> child.service >> path;
        array.endStructure();
        child.path = path.path();
        nodes.append(child);
    }
    array.endArray();
    return nodes;
}

// The role by its number, as AT-SPI names it (atspi_role_get_name), and
// not by the name the application gives, which is the toolkit's to choose.
QString roleName(const QDBusConnection& bus, const Node& node)
{
    const QDBusMessage reply = call(bus, node, accessible, "GetRole");
    const uint role = reply.arguments().isEmpty() ? 0 : reply.arguments().at(0).toUInt();
    switch (role) {
    case 2:
        return "alert";
    case 20:
        return "filler";
    case 23:
        return "frame";
    case 29:
        return "label";
    case 31:
        return "list";
    case 32:
        return "list item";
    case 43:
        return "push button";
    case 55:
        return "table";
    case 69:
        return "window";
    case 75:
        return "application";
    default:
        return "role " + QString::number(role);
    }
}

QString name(const QDBusConnection& bus, const Node& node)
{
    return property(bus, node, accessible, "Name").toString();
}

// The states a script asks about, by their numbers in AT-SPI's AtspiStateType.
QString states(const QDBusConnection& bus, const Node& node)
{
    const QDBusMessage reply = call(bus, node, accessible, "GetState");
    QList<uint> words;
    if (!reply.arguments().isEmpty())
        qvariant_cast<QDBusArgument>(reply.arguments().at(0)) >> words;
    const auto has = [&](int bit) { return words.size() > bit / 32 && (words[bit / 32] >> (bit % 32) & 1u); };
    QStringList named;
    for (const auto& [bit, state] :
         {std::pair{1, "active"}, std::pair{12, "focused"}, std::pair{23, "selected"},
          std::pair{25, "showing"}, std::pair{30, "visible"}})
        if (has(bit))
            named << state;
    return named.join(',');
}

QString extents(const QDBusConnection& bus, const Node& node)
{
    const QDBusMessage reply = call(bus, node, "org.a11y.atspi.Component", "GetExtents", {uint(0)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return "@?";
    int x = 0, y = 0, width = 0, height = 0;
    const QDBusArgument box = qvariant_cast<QDBusArgument>(reply.arguments().at(0));
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return QString("@%1,%2 %3x%4").arg(x).arg(y).arg(width).arg(height);
}

QString describe(const QDBusConnection& bus, const Node& node)
{
    return QString("%1 \"%2\" [%3] %4")
        .arg(roleName(bus, node), name(bus, node), states(bus, node), extents(bus, node));
}

void print(const QDBusConnection& bus, const Node& node, int depth)
{
    std::printf("%s%s\n", QString(depth * 2, ' ').toUtf8().constData(),
                describe(bus, node).toUtf8().constData());
    // A node among its own descendants would never end; none is that deep.
    if (depth < 12)
        for (const Node& child : children(bus, node))
            print(bus, child, depth + 1);
}

int tree(const QString& wanted)
{
    const QDBusConnection bus = a11yBus();
    const Node root{"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"};
    for (const Node& application : children(bus, root)) {
        if (name(bus, application) == wanted) {
            print(bus, application, 0);
            std::fflush(stdout);
            return 0;
        }
    }
    std::fprintf(stderr, "reader: no application \"%s\" on the accessibility bus\n", qPrintable(wanted));
    return 1;
}

int enable(bool on)
{
    QDBusInterface status("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                          QDBusConnection::sessionBus());
    const QDBusMessage reply = status.call("Set", QString("org.a11y.Status"), QString("IsEnabled"),
                                           QVariant::fromValue(QDBusVariant(on)));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "reader: cannot turn accessibility %s: %s\n", on ? "on" : "off",
                     qPrintable(reply.errorMessage()));
        return 2;
    }
    return 0;
}

// Prints the changes the registry's listeners are told of.
class Watcher : public QObject {
    Q_OBJECT
  public:
    explicit Watcher(const QDBusConnection& bus) : bus_(bus) {}

  public slots:
    void propertyChange(const QDBusMessage& message)
    {
        if (message.arguments().value(0).toString() == "accessible-name")
            report("name", message);
    }
    void stateChanged(const QDBusMessage& message)
    {
        if (message.arguments().value(0).toString() == "showing")
            report("showing " + QString::number(message.arguments().value(1).toInt()), message);
    }

  private:
    void report(const QString& what, const QDBusMessage& message)
    {
        const Node node{message.service(), message.path()};
        std::printf("%s %s \"%s\"\n", qPrintable(what), qPrintable(roleName(bus_, node)),
                    name(bus_, node).toUtf8().constData());
        std::fflush(stdout);
    }

    QDBusConnection bus_;
};

int watch()
{
    QDBusConnection bus = a11yBus();
    Watcher watcher(bus);
    const QString events = "org.a11y.atspi.Event.Object";
    if (!bus.connect({}, {}, events, "PropertyChange", &watcher, SLOT(propertyChange(QDBusMessage))) ||
        !bus.connect({}, {}, events, "StateChanged", &watcher, SLOT(stateChanged(QDBusMessage)))) {
        std::fprintf(stderr, "reader: cannot listen: %s\n", qPrintable(bus.lastError().message()));
        return 2;
    }
    // The applications send only the events someone has asked the registry for.
    const Node registry{"org.a11y.atspi.Registry", "/org/a11y/atspi/registry"};
    for (const char* event : {"object:property-change:accessible-name", "object:state-changed:showing"}) {
        const QDBusMessage reply =
            call(bus, registry, "org.a11y.atspi.Registry", "RegisterEvent", {QString(event)});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            std::fprintf(stderr, "reader: cannot ask for %s: %s\n", event, qPrintable(reply.errorMessage()));
            return 2;
        }
    }
    std::printf("watching\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // QtDBus wants one, for its calls too
    const QString command = argc > 1 ? argv[1] : "";
    if ((command == "enable" || command == "disable") && argc == 2)
        return enable(command == "enable");
    if (command == "tree" && argc == 3)
        return tree(QString::fromLocal8Bit(argv[2]));
    if (command == "watch" && argc == 2)
        return watch();
    std::fprintf(stderr, "usage: reader enable | disable | tree NAME | watch\n");
    return 2;
}

#include "reader.moc"
