// Documents of schemas 1 to 5: read as far as their layout is known, never written.

#include "document/DocumentFileFormat.h"

namespace canrx {

void ReadEarlierPrefix(ArchiveReader& in, StoreSettings& settings)
{
    in.U32();  // not used by this program
    in.U32(settings.recordInteractions);
}

void ReadEarlierEntry(ArchiveReader& in, uint16_t schema, uint32_t windowTextColour, ListEntry& e)
{
    e = ListEntry();
    in.U32(e.number);
    in.U32(e.time.seconds);
    in.U16(e.time.milliseconds);
    e.time.microseconds = 0;
    in.U32(e.deltaTime.seconds);
    in.U16(e.deltaTime.milliseconds);
    e.deltaTime.microseconds = 0;
    if (schema >= 4) {
        in.EnumU32(e.kind);
        in.U8(e.errorCode);
    } else if (schema == 3) {
        const uint32_t overrun = in.U32();
        const uint32_t error = in.U32();
        in.U8(e.errorCode);
        e.kind = error ? EntryKind::Error : overrun ? EntryKind::Overrun : EntryKind::Message;
    } else {
        e.kind = in.U32() ? EntryKind::Overrun : EntryKind::Message;
    }
    in.U32(e.extended);
    in.U32(e.identifier);
    in.EnumU32(e.frameType);
    in.U8(e.dlc);
    in.PaddedBytes(e.data, 8);
    e.textColour = windowTextColour;
}

std::string ReadEarlierSettings(ArchiveReader& in, uint16_t schema, StoreSettings& settings)
{
    if (schema == 1)
        return {};  // schema 1 files end after the lists
    in.U32(settings.recordErrorFrames);
    if (schema < 5)
        settings.recordErrorFrames = 1;
    in.U32(settings.telegramLimit);
    TriggerStartFields(in, settings.trigger);
    if (schema >= 4)
        TriggerEndFields(in, settings.trigger);
    if (!in.Ok())
        return Damaged(CANRX_TRANSLATABLE("DocumentFile", "settings"));
    // The sections that follow in these versions are not known to this program.
    if (!in.AtEnd())
        return Substituted(Translated("DocumentFile", "documents of schema %1 are not supported"),
                           {std::to_string(schema)});
    return {};
}

} // namespace canrx
