/*
 * Builds setting frames for the command line. A list value is mapped to its code, ignoring case,
 * and back to the list's own text before protocol::SettingFrame frames it. SameFrame compares two
 * values through those frames.
 */
#include "converter/SettingFrames.h"

#include "protocol/ListEntries.h"

#include <optional>

namespace {

// Only these three value kinds are list entries; every other kind is framed as given.
std::optional<protocol::ListKind> ListOf(protocol::ValueKind kind)
{
    switch (kind) {
    case protocol::ValueKind::Protocol:
        return protocol::ListKind::Protocol;
    case protocol::ValueKind::Speed:
        return protocol::ListKind::Speed;
    case protocol::ValueKind::Parity:
        return protocol::ListKind::Parity;
    default:
        return std::nullopt;
    }
}

} // namespace

protocol::FrameOrRefusal FrameOf(const protocol::Setting &key, const protocol::FieldUpdate &value)
{
    const std::optional<protocol::ListKind> list = key.writable ? ListOf(key.kind) : std::nullopt;
    if (!list)
        return protocol::SettingFrame(key, value);
    const std::optional<int> code = protocol::CodeOfTextIgnoringCase(*list, value.value);
    if (!code)
        return {QByteArray(), QStringLiteral("expected one of %1").arg(protocol::ListTexts(*list).join(QStringLiteral(", ")))};
    protocol::FieldUpdate entry = value;
    // Thus "tcp" and "TCP" map to one code and one text, and so to one frame.
    entry.value = protocol::TextOfCode(*list, *code);
    return protocol::SettingFrame(key, entry);
}

bool SameFrame(const protocol::Setting &key, const protocol::FieldUpdate *value, const protocol::FieldUpdate &other)
{
    if (value == nullptr)
        return false;
    const protocol::FrameOrRefusal built = FrameOf(key, *value);
    return !built.refused() && built.frame == FrameOf(key, other).frame;
}
