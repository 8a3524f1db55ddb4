#include "line/LineEventJson.h"

#include "serial/Printable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The stream's version: a reader can tell a later form by it.
constexpr int streamVersion = 1;

// One JSON value as compact text.
QByteArray JsonOf(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QJsonObject ValuesObject(const KeyTexts &values)
{
    QJsonObject object;
    for (const auto &[key, text] : values)
        object.insert(key, text);
    return object;
}

} // namespace

QByteArray LineEventJson(const LineEvent &event)
{
    // In this order, as a person reads it; QJsonObject would sort the keys.
    QList<QByteArray> members;
    const auto add = [&members](const char *key, const QJsonValue &value) {
        members << JsonOf(QString::fromLatin1(key)) + ':' + JsonOf(value);
    };
    add("v", streamVersion);
    add("time", event.time.toUTC().toString(Qt::ISODateWithMs));
    add("event", LineEventName(event.kind));
    add("bench", event.bench);
    if (!event.port.isEmpty())
        add("port", event.port);
    if (!event.byPath.isEmpty())
        add("by_path", event.byPath);
    if (event.unit > 0)
        add("unit", event.unit);
    if (!event.deviceId.isEmpty())
        add("device_id", event.deviceId);
    switch (event.kind) {
    case LineEventKind::Reserved: add("values", ValuesObject(event.values)); break;
    case LineEventKind::Writing:
        add("sent", event.sent);
        add("total", event.total);
        break;
    case LineEventKind::Restarting:
        add("waited_s", event.waitedSeconds);
        add("timeout_s", event.timeoutSeconds);
        break;
    case LineEventKind::CheckingNetwork: add("step", event.step); break;
    case LineEventKind::Done:
        add("values", ValuesObject(event.values));
        add("after", event.after);
        if (event.network)
            add("network", QJsonDocument::fromJson(NetworkJson(*event.network)).object());
        break;
    case LineEventKind::Failed:
        add("status", event.status);
        add("reason", event.reason);
        add("reset", event.reset);
        break;
    case LineEventKind::PortLost: add("reason", event.reason); break;
    default: break;
    }
    // Characters that could act on a terminal or fake a line are written as \uNNNN.
    return JsonEscaped(QString::fromUtf8("{" + members.join(',') + "}")).toUtf8() + '\n';
}
