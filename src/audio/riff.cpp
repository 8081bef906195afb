/*
 * Reads, edits, copies and writes the two kinds of descriptive data in a RIFF file: the INFO texts
 * and the DISP clipboard blocks. An info list has a node per known id; reading stores the chunk
 * whole and RIFFIndexInfoChunk notes where each text starts, while an edited text is kept in the
 * node and takes precedence. A display list simply grows by one node per chunk read. Routines that
 * return an int give 0 for success, 2 for a missing argument, 3 for a file failure and 4 when
 * memory runs out.
 */
#include "audio/riff.h"

#include "audio/dib.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace cantrevo {

// A node's idIndex is a position in this table, and RIFFCreateInfoList makes the nodes in this
// order, which is then also the order in which the items are written.
const std::array<RIFFInfoId, 23> RIFFInfoIds = {{
    {"IARL", "Archival Location", "Where the subject of the file is archived."},
    {"IART", "Artist", "The artist of the original subject of the file."},
    {"ICMS", "Commissioned", "Who commissioned the subject of the file."},
    {"ICMT", "Comments", "General comments about the file or its subject."},
    {"ICOP", "Copyright", "The copyright information of the file."},
    {"ICRD", "Creation date", "The date the subject of the file was created."},
    {"ICRP", "Cropped", "Whether and how the subject of the file was cropped."},
    {"IDIM", "Dimensions", "The size of the original subject of the file."},
    {"IDPI", "Dots Per Inch", "The dots per inch with which the subject was digitised."},
    {"IENG", "Engineer", "The engineer who worked on the file."},
    {"IGNR", "Genre", "The genre of the subject."},
    {"IKEY", "Keywords", "Keywords that refer to the file or its subject."},
    {"ILGT", "Lightness", "The lightness setting of the digitising."},
    {"IMED", "Medium", "The medium of the original subject."},
    {"INAM", "Name", "The title of the subject of the file."},
    {"IPLT", "Palette Setting", "The number of colours asked for when digitising."},
    {"IPRD", "Product", "The product the file was originally intended for."},
    {"ISBJ", "Subject", "What the contents of the file are about."},
    {"ISFT", "Software", "The software package used to create the file."},
    {"ISHP", "Sharpness", "The sharpness setting of the digitising."},
    {"ISRC", "Source", "Who or what supplied the original subject."},
    {"ISRF", "Source Form", "The form of the original subject, such as a record or a tape."},
    {"ITCH", "Technician", "The technician who digitised the subject."},
}};

namespace {

// A four-character id followed by a little-endian 32-bit size.
constexpr uint32_t subChunkHeaderBytes = 8;

FourCC infoCode(std::size_t index) {
    return mmioStringToFOURCC(RIFFInfoIds[index].id);
}

// A chunk payload can only be as long as what is left of the file; checking first means a lying
// size never makes us allocate more than the file holds.
bool fileHolds(MmioFile& file, uint64_t bytes) {
    // The position is compared first so that the subtraction cannot go negative and turn into a
    // huge unsigned number.
    const int64_t size = file.fileSize();
    return size >= 0 && file.position() <= size && bytes <= static_cast<uint64_t>(size - file.position());
}

bool writeAll(MmioFile& file, const void* bytes, std::size_t count) {
    return file.write(bytes, static_cast<int64_t>(count)) == static_cast<int64_t>(count);
}

} // namespace

int RIFFCreateInfoList(std::unique_ptr<RIFFInfoList>& list) {
    try {
        auto made = std::make_unique<RIFFInfoList>();
        made->nodes.resize(RIFFInfoIds.size());
        for (std::size_t i = 0; i < RIFFInfoIds.size(); ++i)
            made->nodes[i].idIndex = static_cast<uint16_t>(i);
        // Handed over only when complete, so running out of memory leaves the caller's list as it
        // was.
        list = std::move(made);
    } catch (const std::bad_alloc&) {
        return 4;
    }
    return 0;
}

int RIFFReadInfoChunk(MmioFile& file, const ChunkInfo& chunk, RIFFInfoList* list) {
    if (!list)
        return 2;
    // The size includes the 4-byte form type, and the file must already stand behind it. A chunk
    // with nothing more is accepted and leaves the list unchanged.
    if (chunk.size <= 4)
        return 0;
    const uint32_t payloadBytes = chunk.size - 4;
    if (!fileHolds(file, payloadBytes))
        return 3;
    std::vector<uint8_t> payload;
    try {
        payload.resize(payloadBytes);
    } catch (const std::bad_alloc&) {
        return 4;
    }
    if (file.read(payload.data(), payloadBytes) != payloadBytes)
        return 3;
    // The old offsets point into the raw data about to be replaced. They are cleared only after
    // the read has succeeded, so a failure keeps the previous texts; texts set by the program
    // survive either way.
    for (auto& node : list->nodes) {
        node.textOffset = 0;
        node.textLimitBytes = 0;
    }
    list->rawData = std::move(payload);
    return RIFFIndexInfoChunk(*list);
}

int RIFFIndexInfoChunk(RIFFInfoList& list) {
    const uint64_t rawBytes = list.rawData.size();
    // Kept in 64 bits, since a 32-bit size from the file could wrap a 32-bit offset and send the
    // walk backwards.
    uint64_t offset = 0;
    // Every step moves at least one header forward, so the walk ends whatever the sizes say.
    while (offset + subChunkHeaderBytes <= rawBytes) {
        const uint8_t* header = list.rawData.data() + offset;
        const uint64_t size = readLE32(header + 4);
        const uint64_t textOffset = offset + subChunkHeaderBytes;
        // Items with an unknown id are stepped over. When an id occurs twice, the later item
        // replaces the offset of the earlier one.
        if (RIFFInfoNode* node = RIFFFindInfoNode(&list, readLE32(header))) {
            // Flags of 0 make this call record the offset without touching a text the node owns.
            // It also resets the limit, so the limit has to be set afterwards.
            RIFFSetInfoText(&list, node, 0, std::nullopt, static_cast<uint32_t>(textOffset));
            node->textLimitBytes = static_cast<uint32_t>(std::min(textOffset + size, rawBytes));
        }
        // Items start at even offsets: one at 0 with 5 bytes of text spans 8 to 13, one pad byte
        // follows, and the next header is at 14.
        offset = textOffset + size + size % 2;
    }
    return 0;
}

RIFFInfoNode* RIFFFindInfoNode(RIFFInfoList* list, FourCC id) {
    if (!list)
        return nullptr;
    for (auto& node : list->nodes) {
        if (node.idIndex < RIFFInfoIds.size() && infoCode(node.idIndex) == id)
            return &node;
    }
    return nullptr;
}

namespace {

std::optional<std::string_view> rawText(const RIFFInfoList& list, const RIFFInfoNode& node) {
    const std::size_t rawBytes = list.rawData.size();
    // A limit of 0 means that none was recorded, and the text may then run to the end of the raw
    // data.
    const std::size_t limit =
        node.textLimitBytes != 0 ? std::min<std::size_t>(node.textLimitBytes, rawBytes) : rawBytes;
    // Offset 0 can stand for "no raw text" because an item's text starts behind its header, at 8
    // or later.
    if (node.textOffset == 0 || node.textOffset > limit)
        return std::nullopt;
    const char* start = reinterpret_cast<const char*>(list.rawData.data()) + node.textOffset;
    const std::size_t available = limit - node.textOffset;
    // The text ends at its first zero or, when the file holds none, at the limit, so the search
    // never leaves the item.
    const void* zero = std::memchr(start, 0, available);
    return std::string_view(start, zero ? static_cast<const char*>(zero) - start : available);
}

} // namespace

// The view points into the node's own text or the list's raw data, so it must not be used after
// either has been changed or freed.
std::optional<std::string_view> RIFFGetInfoText(const RIFFInfoList& list, const RIFFInfoNode& node) {
    if (node.ownText)
        return std::string_view(*node.ownText);
    return rawText(list, node);
}

void RIFFSetInfoText(RIFFInfoList* list, RIFFInfoNode* node, uint16_t flags, std::optional<std::string> text,
                     uint32_t offset) {
    if (!node)
        return;
    // The offset is taken only when neither state flag is given, which is how RIFFIndexInfoChunk
    // calls. An edit with a flag leaves the raw text where it is.
    if ((flags & (riffStateSet | riffStateCleared)) == 0) {
        node->textOffset = offset;
        node->textLimitBytes = 0;
    }
    if (node->ownText) {
        if (text) {
            // Setting the same text again changes nothing, not even the state.
            if (*text == *node->ownText)
                return;
            if (text->empty()) {
                node->ownText.reset();
                node->state = riffStateCleared;
            } else {
                node->ownText = std::move(text);
                node->state = flags;
            }
        } else if (flags & riffStateCleared) {
            node->ownText.reset();
            node->state = flags;
        }
        return;
    }
    if (!text)
        return;
    const std::optional<std::string_view> raw =
        list && !list->rawData.empty() ? rawText(*list, *node) : std::nullopt;
    // Without a raw text there is nothing for an empty text to hide, so it is not stored.
    if (!raw) {
        if (!text->empty()) {
            node->ownText = std::move(text);
            node->state = flags;
        }
        return;
    }
    // A text equal to the raw one is not copied; the node goes on using the raw data and keeps its
    // state.
    if (*text == *raw)
        return;
    // Also an empty text: it hides the raw one.
    node->ownText = std::move(text);
    node->state = flags;
}

// Merges rather than replaces: items for which source has no text keep their text in dest. Nodes
// are matched by id, so the two lists may hold them in different orders.
int RIFFCopyInfoList(RIFFInfoList* dest, const RIFFInfoList* source) {
    if (!dest || !source)
        return 2;
    for (const auto& node : source->nodes) {
        const std::optional<std::string_view> text = RIFFGetInfoText(*source, node);
        if (!text || text->empty() || node.idIndex >= RIFFInfoIds.size())
            continue;
        std::optional<std::string> copy;
        try {
            copy.emplace(*text);
        } catch (const std::bad_alloc&) {
            continue; // that item is not copied
        }
        // With riffStateSet the offset argument of 0 is ignored, so the raw text position in dest
        // is kept.
        RIFFSetInfoText(dest, RIFFFindInfoNode(dest, infoCode(node.idIndex)), riffStateSet, std::move(copy),
                        0);
    }
    return 0;
}

int RIFFWriteInfoChunk(MmioFile* file, const RIFFInfoList* list) {
    if (!file || !list)
        return 2;
    ChunkInfo listChunk;
    bool listCreated = false;
    for (const auto& node : list->nodes) {
        const std::optional<std::string_view> text = RIFFGetInfoText(*list, node);
        if (!text || text->empty() || node.idIndex >= RIFFInfoIds.size())
            continue;
        // The enclosing LIST chunk is created at the first item that has text, so a list without
        // texts adds nothing to the file.
        if (!listCreated) {
            listChunk.id = fourccLIST;
            listChunk.formType = fourccINFO;
            if (file->createChunk(listChunk) != 0)
                return 3;
            listCreated = true;
        }
        ChunkInfo item;
        item.id = infoCode(node.idIndex);
        const uint8_t zero = 0;
        // Each text is followed by a zero that counts as part of the item. The item is closed
        // before the next one is created, so items lie side by side within the LIST.
        if (file->createChunk(item) != 0 || !writeAll(*file, text->data(), text->size()) ||
            !writeAll(*file, &zero, 1) || file->ascend(item) != 0)
            return 3;
    }
    if (listCreated && file->ascend(listChunk) != 0)
        return 3;
    return 0;
}

int RIFFFreeInfoList(std::unique_ptr<RIFFInfoList>& list) {
    if (!list)
        return 2;
    list.reset();
    return 0;
}

int RIFFCreateDispList(std::unique_ptr<RIFFDispList>& list) {
    try {
        list = std::make_unique<RIFFDispList>();
    } catch (const std::bad_alloc&) {
        return 4;
    }
    return 0;
}

RIFFDispNode RIFFNewDispNode(uint16_t state, uint32_t clipboardFormat, MemoryBlock dataRead,
                             MemoryBlock ownData) {
    RIFFDispNode node;
    node.state = state;
    node.clipboardFormat = clipboardFormat;
    node.dataRead = std::move(dataRead);
    node.ownData = std::move(ownData);
    return node;
}

int RIFFAppendDispNode(RIFFDispList* list, RIFFDispNode node) {
    if (!list)
        return 2;
    try {
        list->nodes.push_back(std::move(node));
    } catch (const std::bad_alloc&) {
        return 4;
    }
    return 0;
}

int RIFFReadDispChunk(MmioFile& file, const ChunkInfo& chunk, RIFFDispList* list) {
    if (!list)
        return 2;
    if (chunk.size <= 4)
        return 0;
    // The payload starts with the 4-byte clipboard format number; the data takes up the rest.
    // Unlike the INFO reader, this one expects the file to stand at the start of the payload.
    const uint32_t dataBytes = chunk.size - 4;
    if (!fileHolds(file, uint64_t{dataBytes} + 4))
        return 3;
    MemoryBlock data;
    try {
        data = GlobalAllocMem(dataBytes);
    } catch (const std::bad_alloc&) {
        return 4;
    }
    uint8_t format[4];
    if (file.read(format, 4) != 4 || file.read(data.data(), dataBytes) != dataBytes)
        return 3;
    return RIFFAppendDispNode(list, RIFFNewDispNode(0, readLE32(format), std::move(data), MemoryBlock()));
}

namespace {

// The bytes of a node's data that a DISP chunk carries, never more than the node holds; 0 when the
// node is not written.
std::size_t dispPayloadBytes(const RIFFDispNode& node) {
    const MemoryBlock& data = node.currentData();
    // A first byte of zero counts as no data. For a text that means an empty string; a DIB starts
    // with its header size, whose low byte is 40 for the common BITMAPINFOHEADER, so it passes.
    if (data.isNull() || data.size() == 0 || data.data()[0] == 0)
        return 0;
    // Stops before the terminating zero, which RIFFWriteDispChunks adds itself. "abc" gives 3 here
    // and a chunk of 4 + 3 + 1 = 8 bytes.
    if (node.clipboardFormat == CF_TEXT) {
        const void* zero = std::memchr(data.data(), 0, data.size());
        return zero ? static_cast<const uint8_t*>(zero) - data.data() : data.size();
    }
    // The packed size is derived from the DIB itself and may exceed the block, hence the cap.
    // Formats other than these two return 0 and are not written.
    if (node.clipboardFormat == CF_DIB)
        return static_cast<std::size_t>(
            std::min<uint64_t>(DIBPackedSize({data.data(), data.size()}), data.size()));
    return 0;
}

} // namespace

int RIFFWriteDispChunks(MmioFile* file, const RIFFDispList* list) {
    if (!file || !list)
        return 2;
    for (const auto& node : list->nodes) {
        const std::size_t payloadBytes = dispPayloadBytes(node);
        if (payloadBytes == 0)
            continue;
        ChunkInfo chunk;
        chunk.id = fourccDISP;
        uint8_t format[4];
        writeLE32(format, node.clipboardFormat);
        if (file->createChunk(chunk) != 0 || !writeAll(*file, format, 4) ||
            !writeAll(*file, node.currentData().data(), payloadBytes))
            return 3;
        // A text always ends with its zero, also one whose node held none.
        const uint8_t zero = 0;
        if (node.clipboardFormat == CF_TEXT && !writeAll(*file, &zero, 1))
            return 3;
        if (file->ascend(chunk) != 0)
            return 3;
    }
    return 0;
}

int RIFFCopyDispList(RIFFDispList* dest, const RIFFDispList* source) {
    if (!dest || !source)
        return 2;
    // The former contents of dest are dropped first, so dest and source must be different lists.
    // When memory runs out later, dest keeps the nodes copied so far.
    dest->nodes.clear();
    for (const auto& node : source->nodes) {
        const MemoryBlock& data = node.currentData();
        if (node.clipboardFormat == 0 || data.isNull() || data.size() == 0 || data.data()[0] == 0)
            continue;
        MemoryBlock copy;
        try {
            copy = GlobalAllocMem(GlobalSizeOf(data));
        } catch (const std::bad_alloc&) {
            return 4;
        }
        std::memcpy(copy.data(), data.data(), GlobalSizeOf(data));
        // The copy goes in as the node's own data, with no data marked as read and a state of 0.
        if (const int result = RIFFAppendDispNode(
                dest, RIFFNewDispNode(0, node.clipboardFormat, MemoryBlock(), std::move(copy)));
            result != 0)
            return result;
    }
    return 0;
}

int RIFFFreeDispList(std::unique_ptr<RIFFDispList>& list, bool freeHead) {
    if (!list)
        return 2;
    list->nodes.clear();
    // With freeHead false the emptied list object stays and can be filled again.
    if (freeHead)
        list.reset();
    return 0;
}

} // namespace cantrevo
