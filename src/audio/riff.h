#pragma once
// The INFO texts (LIST chunk of type "INFO") and DISP chunks of one WAVE file: read while the file
// is parsed, copied when it is converted, written when a new file is finished. A list belongs to one
// wave-file block and is used on its holder's thread.
// Result codes: 0 success, 1 destination not emptied, 2 missing list or file, 3 a chunk cannot be
// read or written whole, 4 no memory.

#include "audio/utils.h"
#include "platform/files/mmio.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cantrevo {

constexpr FourCC fourccINFO = MakeFourCC('I', 'N', 'F', 'O');
constexpr FourCC fourccDISP = MakeFourCC('D', 'I', 'S', 'P');

struct RIFFInfoId {
    std::string_view id;
    std::string_view name;
    std::string_view description;
};

// The known INFO items, in the order they are written.
extern const std::array<RIFFInfoId, 23> RIFFInfoIds;

// Node states: as read, set by the program, cleared.
constexpr uint16_t riffStateRead = 0;
constexpr uint16_t riffStateSet = 1;
constexpr uint16_t riffStateCleared = 2;

struct RIFFInfoNode {
    uint16_t idIndex = 0; // entry of RIFFInfoIds
    uint16_t state = riffStateRead;
    uint32_t textOffset = 0;     // of the raw text inside the list's raw data; 0 = none
    uint32_t textLimitBytes = 0; // the raw text ends here at the latest (its sub-chunk's end); 0 = raw end
    std::optional<std::string> ownText; // set by the program; replaces the raw text, also when empty
};

// One node per RIFFInfoIds entry in table order; nodes are never added or removed.
struct RIFFInfoList {
    std::vector<uint8_t> rawData; // the LIST INFO payload behind the type "INFO"
    std::vector<RIFFInfoNode> nodes;
};

int RIFFCreateInfoList(std::unique_ptr<RIFFInfoList>& list);
// The file stands just behind "INFO" of the LIST chunk described by chunk. Texts of an earlier LIST
// INFO chunk are dropped.
int RIFFReadInfoChunk(MmioFile& file, const ChunkInfo& chunk, RIFFInfoList* list);
int RIFFIndexInfoChunk(RIFFInfoList& list);
RIFFInfoNode* RIFFFindInfoNode(RIFFInfoList* list, FourCC id);
// The own text, else the raw text (up to its first zero, inside its sub-chunk), else none.
std::optional<std::string_view> RIFFGetInfoText(const RIFFInfoList& list, const RIFFInfoNode& node);
// Flags with neither the set (1) nor the cleared (2) bit move the raw text offset to offset.
void RIFFSetInfoText(RIFFInfoList* list, RIFFInfoNode* node, uint16_t flags, std::optional<std::string> text,
                     uint32_t offset);
int RIFFCopyInfoList(RIFFInfoList* dest, const RIFFInfoList* source);
// Writes nothing when no node has a non-empty text.
int RIFFWriteInfoChunk(MmioFile* file, const RIFFInfoList* list);
int RIFFFreeInfoList(std::unique_ptr<RIFFInfoList>& list);

constexpr uint32_t CF_TEXT = 1;
constexpr uint32_t CF_DIB = 8;

struct RIFFDispNode {
    uint32_t clipboardFormat = 0; // CF_TEXT, CF_DIB; others are kept but never written
    uint16_t state = 0;
    MemoryBlock dataRead;
    MemoryBlock ownData; // replaces dataRead when present

    const MemoryBlock& currentData() const { return ownData ? ownData : dataRead; }
};

struct RIFFDispList {
    std::vector<RIFFDispNode> nodes;
};

int RIFFCreateDispList(std::unique_ptr<RIFFDispList>& list);
RIFFDispNode RIFFNewDispNode(uint16_t state, uint32_t clipboardFormat, MemoryBlock dataRead,
                             MemoryBlock ownData);
// Nothing for a missing list; 0, 2 or 4.
int RIFFAppendDispNode(RIFFDispList* list, RIFFDispNode node);
// The file stands at the data of the DISP chunk described by chunk.
int RIFFReadDispChunk(MmioFile& file, const ChunkInfo& chunk, RIFFDispList* list);
int RIFFWriteDispChunks(MmioFile* file, const RIFFDispList* list);
int RIFFCopyDispList(RIFFDispList* dest, const RIFFDispList* source);
// Empties the list; with freeHead also frees it.
int RIFFFreeDispList(std::unique_ptr<RIFFDispList>& list, bool freeHead);

} // namespace cantrevo
