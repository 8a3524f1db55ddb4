/*
 * Builds the frame that writes one setting and compares settings by the frames they would produce.
 * A list value is first rewritten in its table's spelling, so "even" and "Even" give the same
 * frame.
 */
#include "ctl/SettingFrames.h"

#include "ctl/Lists.h"

#include <optional>

namespace {

std::optional<ListKind> ListOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Protocol:
        return ListKind::Protocol;
    case ValueKind::Speed:
        return ListKind::Speed;
    case ValueKind::Parity:
        return ListKind::Parity;
    default:
        return std::nullopt;
    }
}

} // namespace

protocol::FrameOrRefusal FrameOf(const SettingKey &key, const protocol::FieldUpdate &value)
{
    // Read-only keys and kinds without a list go straight to the table's encoder.
    const std::optional<ListKind> list = key.writable ? ListOf(key.kind) : std::nullopt;
    if (!list)
        return protocol::SettingFrame(key, value);
    const std::optional<int> code = CodeOfText(*list, value.value);
    if (!code)
        return {QByteArray(), QStringLiteral("expected one of %1").arg(ListTexts(*list).join(QStringLiteral(", ")))};
    protocol::FieldUpdate entry = value;
    entry.value = TextOfCode(*list, *code);
    return protocol::SettingFrame(key, entry);
}

bool SameFrame(const SettingKey &key, const protocol::FieldUpdate *value, const protocol::FieldUpdate &other)
{
    if (value == nullptr)
        return false;
    const protocol::FrameOrRefusal built = FrameOf(key, *value);
    // A refused value equals nothing. Otherwise two values count as the same when they encode to
    // identical bytes.
    return !built.refused() && built.frame == FrameOf(key, other).frame;
}
