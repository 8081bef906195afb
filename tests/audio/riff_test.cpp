/*
 * Builds small RIFF chunks in memory, writes them to a temporary file and checks what the
 * LIST/INFO and DISP routines read, change, copy and write back. The helpers infoItem, infoList
 * and dispChunk make both the input and the expected output, so many tests compare whole byte
 * sequences. The fixture's readInfo and readDisp turn bytes into a list, and writeInfo and
 * writeDisp turn a list into bytes again. An entry can hold data read from the file as well as
 * data set by the program, and several tests pin which one wins. Results are 0 for success, 2 for
 * a missing argument and 3 for a chunk that claims more than the file holds.
 */
#include "audio/riff.h"
#include "wave_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace cantrevo {
namespace {

using namespace fixtures;

// The closing zero is part of the payload and so counts in the chunk size: "Song" gives a size of
// 5, not 4.
Bytes infoItem(std::string_view id, std::string_view itemText) {
    Bytes payload = text(itemText);
    payload.push_back(0);
    return chunk(id, payload);
}

// A given sizeField replaces the true size in the LIST header, which lets a test claim more bytes
// than follow.
Bytes infoList(const Bytes& items, std::optional<uint32_t> sizeField = std::nullopt) {
    return chunk("LIST", cat({text("INFO"), items}), sizeField);
}

// The four bytes of the format come first in the payload, so a DISP chunk's size is 4 plus the
// size of its data.
Bytes dispChunk(uint32_t clipboardFormat, const Bytes& data) {
    return chunk("DISP", cat({le32(clipboardFormat), data}));
}

class RiffLists : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    // Reads the LIST chunk that makes up the whole file into a fresh list.
    std::unique_ptr<RIFFInfoList> readInfo(const Bytes& fileBytes, int expectedResult = 0) {
        const std::string name = path("info.bin");
        writeFile(name, fileBytes);
        auto file = MmioFile::open(name, MmioFile::Mode::read);
        EXPECT_TRUE(file);
        ChunkInfo chunkInfo;
        // The read routine works on a chunk that has already been entered, so descend has to fill
        // chunkInfo first.
        EXPECT_EQ(file->descend(chunkInfo, nullptr), 0);
        std::unique_ptr<RIFFInfoList> list;
        EXPECT_EQ(RIFFCreateInfoList(list), 0);
        EXPECT_EQ(RIFFReadInfoChunk(*file, chunkInfo, list.get()), expectedResult);
        return list;
    }

    // Reads every DISP chunk of the file, one after the other.
    std::unique_ptr<RIFFDispList> readDisp(const Bytes& fileBytes) {
        const std::string name = path("disp.bin");
        writeFile(name, fileBytes);
        auto file = MmioFile::open(name, MmioFile::Mode::read);
        EXPECT_TRUE(file);
        std::unique_ptr<RIFFDispList> list;
        EXPECT_EQ(RIFFCreateDispList(list), 0);
        ChunkInfo chunkInfo;
        // A failing descend marks the end of the file. The ascend at the end of each round moves
        // past the current chunk; without it the next descend would not start at the following
        // chunk header.
        while (file->descend(chunkInfo, nullptr) == 0) {
            EXPECT_EQ(RIFFReadDispChunk(*file, chunkInfo, list.get()), 0);
            EXPECT_EQ(file->ascend(chunkInfo), 0);
        }
        return list;
    }

    Bytes writeInfo(const RIFFInfoList& list) {
        const std::string name = path("written.bin");
        auto file = MmioFile::open(name, MmioFile::Mode::create);
        EXPECT_EQ(RIFFWriteInfoChunk(file.get(), &list), 0);
        // Closed before reading back, so that the bytes compared are those of the finished file.
        EXPECT_EQ(file->close(), 0);
        return readFile(name);
    }

    Bytes writeDisp(const RIFFDispList& list) {
        const std::string name = path("written.bin");
        auto file = MmioFile::open(name, MmioFile::Mode::create);
        EXPECT_EQ(RIFFWriteDispChunks(file.get(), &list), 0);
        EXPECT_EQ(file->close(), 0);
        return readFile(name);
    }

    // Gives no value both for an id without a node and for a node without text, while a text that
    // is present but empty comes back as "". The tests rely on that difference. The result is a
    // string of its own, so it stays valid when the list changes.
    static std::optional<std::string> textOf(RIFFInfoList& list, std::string_view id) {
        RIFFInfoNode* node = RIFFFindInfoNode(&list, mmioStringToFOURCC(id));
        if (!node)
            return std::nullopt;
        const auto found = RIFFGetInfoText(list, *node);
        return found ? std::optional<std::string>(*found) : std::nullopt;
    }

    QTemporaryDir dir;
};

TEST_F(RiffLists, NewInfoListHasOneEmptyNodePerKnownId) {
    std::unique_ptr<RIFFInfoList> list;
    ASSERT_EQ(RIFFCreateInfoList(list), 0);
    ASSERT_EQ(list->nodes.size(), RIFFInfoIds.size());
    for (std::size_t i = 0; i < list->nodes.size(); ++i) {
        EXPECT_EQ(list->nodes[i].idIndex, i);
        EXPECT_EQ(list->nodes[i].state, 0);
        EXPECT_EQ(RIFFGetInfoText(*list, list->nodes[i]), std::nullopt);
    }
    // The positions in RIFFInfoIds are pinned here because they decide the order in which texts
    // are written; moving an entry changes the files produced.
    EXPECT_EQ(RIFFInfoIds[14].id, "INAM");
    EXPECT_EQ(RIFFInfoIds[14].name, "Name");
    EXPECT_EQ(RIFFInfoIds[5].name, "Creation date");
    EXPECT_EQ(RIFFFindInfoNode(list.get(), mmioStringToFOURCC("ITCH")), &list->nodes[22]);
    // The lookup is case-sensitive, and a missing list gives null instead of failing.
    EXPECT_EQ(RIFFFindInfoNode(list.get(), mmioStringToFOURCC("itch")), nullptr);
    EXPECT_EQ(RIFFFindInfoNode(nullptr, mmioStringToFOURCC("ITCH")), nullptr);
    EXPECT_EQ(RIFFFreeInfoList(list), 0);
    EXPECT_FALSE(list);
    // The first call has emptied the pointer, so the second one meets a missing list and reports
    // 2.
    EXPECT_EQ(RIFFFreeInfoList(list), 2);
}

// The input order is INAM, ISMP, IART. The output has IART before INAM, as the id table does, and
// ISMP is gone because no node takes it.
TEST_F(RiffLists, InfoIsWrittenBackInTableOrderWithoutUnknownIds) {
    auto list = readInfo(
        infoList(cat({infoItem("INAM", "Song"), infoItem("ISMP", "00:01"), infoItem("IART", "Band")})));
    EXPECT_EQ(textOf(*list, "INAM"), "Song");
    EXPECT_EQ(textOf(*list, "IART"), "Band");
    const Bytes expected = infoList(cat({infoItem("IART", "Band"), infoItem("INAM", "Song")}));
    EXPECT_EQ(writeInfo(*list), expected);
}

// "abcde" with its zero makes 6 bytes, already even, so the item takes 8 + 6 = 14. "abcd" makes 5,
// which stays in the size field, and a pad byte follows: 8 + 5 + 1 = 14 again. The LIST size is
// therefore 4 + 14 + 14 = 32, counting the pad byte although the item's own size does not.
TEST_F(RiffLists, InfoSubChunkSizesCountTheZeroAndPadOddSizes) {
    std::unique_ptr<RIFFInfoList> list;
    ASSERT_EQ(RIFFCreateInfoList(list), 0);
    RIFFSetInfoText(list.get(), RIFFFindInfoNode(list.get(), mmioStringToFOURCC("ICMT")), riffStateSet,
                    "abcde", 0);
    RIFFSetInfoText(list.get(), RIFFFindInfoNode(list.get(), mmioStringToFOURCC("INAM")), riffStateSet,
                    "abcd", 0);
    const Bytes written = writeInfo(*list);
    const Bytes expected = cat({text("LIST"), le32(4 + 14 + 14), text("INFO"), text("ICMT"), le32(6),
                                text("abcde"), Bytes{0}, text("INAM"), le32(5), text("abcd"), Bytes{0, 0}});
    EXPECT_EQ(written, expected);
}

// Reading keeps an empty text as "", but writing leaves it out. With nothing left to write, not
// even the LIST header appears, so the file has no bytes at all.
TEST_F(RiffLists, ListWithOnlyEmptyTextsWritesNothing) {
    auto list = readInfo(infoList(cat({infoItem("INAM", ""), infoItem("IART", "")})));
    EXPECT_EQ(textOf(*list, "INAM"), "");
    EXPECT_TRUE(writeInfo(*list).empty());
}

TEST_F(RiffLists, RepeatedIdKeepsTheLaterText) {
    auto list = readInfo(infoList(cat({infoItem("ICMT", "first"), infoItem("ICMT", "second")})));
    EXPECT_EQ(textOf(*list, "ICMT"), "second");
}

// Neither text may run on into bytes that are not its own: IART stops after its 4 bytes instead of
// reaching the next header, and INAM stops where the payload ends. Written back, both get their
// zero and a true size of 5.
TEST_F(RiffLists, TextsEndAtTheirSubChunkAndThePayload) {
    // The last item claims 100 bytes and has no zero; the first has no zero inside its own bytes.
    const Bytes items = cat({chunk("IART", text("Band")), text("INAM"), le32(100), text("Tail")});
    auto list = readInfo(infoList(items));
    EXPECT_EQ(textOf(*list, "IART"), "Band");
    EXPECT_EQ(textOf(*list, "INAM"), "Tail");
    const Bytes expected = infoList(cat({infoItem("IART", "Band"), infoItem("INAM", "Tail")}));
    EXPECT_EQ(writeInfo(*list), expected);
}

// Rounded up to an even count in 32 bits, 0xFFFFFFFF would become 0, and a walk that wrapped like
// that would go on just behind the header. The walk has to stop instead, so INAM is not found.
// IART is still indexed, and the test fixes no more than its first four characters.
TEST_F(RiffLists, HugeSubChunkSizeEndsTheWalk) {
    const Bytes items =
        cat({text("IART"), le32(0xFFFF'FFFFu), text("Band"), Bytes{0}, infoItem("INAM", "Song")});
    auto list = readInfo(infoList(items));
    EXPECT_EQ(textOf(*list, "INAM"), std::nullopt);
    ASSERT_TRUE(textOf(*list, "IART"));
    EXPECT_EQ(textOf(*list, "IART")->substr(0, 4), "Band");
}

// Reading a second INFO chunk must also reset the nodes it does not mention. INAM came from the
// first chunk and would otherwise keep an offset into bytes that have been replaced.
TEST_F(RiffLists, LaterInfoChunkReplacesTheEarlierTexts) {
    const std::string name = path("two.bin");
    writeFile(name, cat({infoList(infoItem("INAM", "One")), infoList(infoItem("IART", "Two"))}));
    auto file = MmioFile::open(name, MmioFile::Mode::read);
    std::unique_ptr<RIFFInfoList> list;
    ASSERT_EQ(RIFFCreateInfoList(list), 0);
    ChunkInfo chunkInfo;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(file->descend(chunkInfo, nullptr), 0);
        ASSERT_EQ(RIFFReadInfoChunk(*file, chunkInfo, list.get()), 0);
        ASSERT_EQ(file->ascend(chunkInfo), 0);
    }
    EXPECT_EQ(textOf(*list, "INAM"), std::nullopt);
    EXPECT_EQ(textOf(*list, "IART"), "Two");
}

TEST_F(RiffLists, TinyInfoChunkIsIgnoredAndALyingOneIsAShortRead) {
    // This chunk holds the four letters INFO and no items. It counts as success, yet nothing is
    // stored.
    auto tiny = readInfo(infoList({}));
    EXPECT_TRUE(tiny->rawData.empty());
    // A short read must leave no half-filled rawData behind, since node offsets would point into
    // it.
    auto lying = readInfo(infoList(infoItem("INAM", "Song"), 0x7FFF'FFF0u), 3);
    EXPECT_TRUE(lying->rawData.empty());
    EXPECT_EQ(
        RIFFReadInfoChunk(*MmioFile::open(path("info.bin"), MmioFile::Mode::read), ChunkInfo{}, nullptr), 2);
}

// One row of the table below: what the node holds before the call, what is passed, and which text
// and state must result. A missing text differs from an empty one in each optional field.
struct SetTextCase {
    const char* name;
    std::optional<std::string> ownBefore; // own text set first (flags 1)
    bool rawText;                         // raw text "raw" present
    uint16_t flags;
    std::optional<std::string> text;
    std::optional<std::string> currentAfter;
    uint16_t stateAfter;
};

class SetInfoText : public ::testing::TestWithParam<SetTextCase> {};

TEST_P(SetInfoText, ChangesTheNodeAsFlagsAndTextsSay) {
    const auto& row = GetParam();
    std::unique_ptr<RIFFInfoList> list;
    ASSERT_EQ(RIFFCreateInfoList(list), 0);
    RIFFInfoNode* node = RIFFFindInfoNode(list.get(), mmioStringToFOURCC("INAM"));
    if (row.rawText) {
        // A raw item is stored as in a file: four bytes of id, four of size, then the text. That
        // puts the text at offset 8, which the index step must find. The node pointer was taken
        // earlier and stays usable, as indexing fills the existing nodes.
        list->rawData = cat({text("INAM"), le32(4), text("raw"), Bytes{0}});
        ASSERT_EQ(RIFFIndexInfoChunk(*list), 0);
        EXPECT_EQ(node->textOffset, 8u);
    }
    if (row.ownBefore)
        RIFFSetInfoText(list.get(), node, riffStateSet, row.ownBefore, 0);
    RIFFSetInfoText(list.get(), node, row.flags, row.text, 8);
    const auto current = RIFFGetInfoText(*list, *node);
    EXPECT_EQ(current ? std::optional<std::string>(*current) : std::nullopt, row.currentAfter);
    EXPECT_EQ(node->state, row.stateAfter);
}

// An empty text has two meanings. If the node has its own text, that text is dropped and the raw
// one shows again, with state 2 (OwnEmptyTextClears). If it has raw text alone, an empty own text
// is stored and hides it, with state 1 (EmptyTextHidesRaw). Setting a text equal to the raw one
// changes nothing, so the state stays 0, and an absent text leaves own text alone unless the flags
// are 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetInfoText,
    ::testing::Values(SetTextCase{"OwnSameText", "own", false, 1, "own", "own", 1},
                      SetTextCase{"OwnDifferentText", "own", false, 1, "new", "new", 1},
                      SetTextCase{"OwnEmptyTextClears", "own", true, 1, "", "raw", 2},
                      SetTextCase{"OwnNoTextClearFlag", "own", true, 2, std::nullopt, "raw", 2},
                      SetTextCase{"OwnNoTextSetFlag", "own", false, 1, std::nullopt, "own", 1},
                      SetTextCase{"NoOwnNoText", std::nullopt, true, 1, std::nullopt, "raw", 0},
                      SetTextCase{"NoRawGetsText", std::nullopt, false, 1, "new", "new", 1},
                      SetTextCase{"NoRawEmptyTextDropped", std::nullopt, false, 1, "", std::nullopt, 0},
                      SetTextCase{"RawEqualText", std::nullopt, true, 1, "raw", "raw", 0},
                      SetTextCase{"RawDifferentText", std::nullopt, true, 1, "new", "new", 1},
                      SetTextCase{"EmptyTextHidesRaw", std::nullopt, true, 1, "", "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// RIFFFindInfoNode gives null for an unknown id, and callers may pass that result straight on; the
// call must then change no node.
TEST_F(RiffLists, MissingNodeTakesNothing) {
    std::unique_ptr<RIFFInfoList> list;
    ASSERT_EQ(RIFFCreateInfoList(list), 0);
    RIFFSetInfoText(list.get(), nullptr, riffStateSet, "text", 0);
    for (const auto& node : list->nodes)
        EXPECT_FALSE(node.ownText);
}

// INAM comes from the source's file bytes and IART from a text set later; the copy takes whichever
// is current. The empty ICMT is not copied, so the new list has no text there instead of "".
TEST_F(RiffLists, CopyGivesFreshListOwnTextsWithStateSet) {
    auto source = readInfo(infoList(cat({infoItem("INAM", "Song"), infoItem("ICMT", "")})));
    RIFFSetInfoText(source.get(), RIFFFindInfoNode(source.get(), mmioStringToFOURCC("IART")), riffStateSet,
                    "Band", 0);
    std::unique_ptr<RIFFInfoList> dest;
    ASSERT_EQ(RIFFCreateInfoList(dest), 0);
    ASSERT_EQ(RIFFCopyInfoList(dest.get(), source.get()), 0);
    EXPECT_EQ(textOf(*dest, "INAM"), "Song");
    EXPECT_EQ(textOf(*dest, "IART"), "Band");
    EXPECT_EQ(textOf(*dest, "ICMT"), std::nullopt);
    EXPECT_EQ(RIFFFindInfoNode(dest.get(), mmioStringToFOURCC("INAM"))->state, riffStateSet);
    EXPECT_EQ(RIFFCopyInfoList(nullptr, source.get()), 2);
    EXPECT_EQ(RIFFCopyInfoList(dest.get(), nullptr), 2);
}

TEST_F(RiffLists, WritingNeedsAFileAndAList) {
    std::unique_ptr<RIFFInfoList> list;
    ASSERT_EQ(RIFFCreateInfoList(list), 0);
    EXPECT_EQ(RIFFWriteInfoChunk(nullptr, list.get()), 2);
    auto file = MmioFile::open(path("none.bin"), MmioFile::Mode::create);
    EXPECT_EQ(RIFFWriteInfoChunk(file.get(), nullptr), 2);
    EXPECT_EQ(RIFFWriteDispChunks(file.get(), nullptr), 2);
    std::unique_ptr<RIFFDispList> disp;
    ASSERT_EQ(RIFFCreateDispList(disp), 0);
    EXPECT_EQ(RIFFWriteDispChunks(nullptr, disp.get()), 2);
}

// Reading keeps formats that writing would skip, and does not check the picture data. The fourth
// chunk has a size of 4, the format and nothing else, so it adds no node.
TEST_F(RiffLists, DispChunksAreReadInFileOrderWhateverTheirFormat) {
    auto list = readDisp(cat({dispChunk(CF_TEXT, cat({text("one"), Bytes{0}})), dispChunk(2, text("xy")),
                              dispChunk(CF_DIB, repeat(1, 40)), chunk("DISP", le32(1))}));
    ASSERT_EQ(list->nodes.size(), 3u);
    EXPECT_EQ(list->nodes[0].clipboardFormat, CF_TEXT);
    EXPECT_EQ(list->nodes[1].clipboardFormat, 2u);
    EXPECT_EQ(list->nodes[1].dataRead.size(), 2u);
    EXPECT_EQ(list->nodes[2].clipboardFormat, CF_DIB);
}

// The format 2 node is left out. The text chunk has size 8: 4 for the format, 3 letters and the
// zero.
TEST_F(RiffLists, DispOfOtherFormatsIsNotWrittenAndTextsGetTheirZero) {
    auto list = readDisp(cat({dispChunk(2, text("xy")), dispChunk(CF_TEXT, cat({text("abc"), Bytes{0}}))}));
    EXPECT_EQ(writeDisp(*list), cat({text("DISP"), le32(8), le32(CF_TEXT), text("abc"), Bytes{0}}));
}

// The data read stays at 4 bytes and the zero is added on writing: 4 + 4 + 1 = 9. As 9 is odd, the
// second zero at the end is the pad byte.
TEST_F(RiffLists, DispTextWithoutZeroIsWrittenFromWhatTheChunkHolds) {
    auto list = readDisp(dispChunk(CF_TEXT, text("abcd")));
    ASSERT_EQ(list->nodes.size(), 1u);
    EXPECT_EQ(list->nodes[0].dataRead.size(), 4u);
    EXPECT_EQ(writeDisp(*list), cat({text("DISP"), le32(9), le32(CF_TEXT), text("abcd"), Bytes{0, 0}}));
}

// The header announces 256 colours of 4 bytes and 1000 image bytes, 40 + 1024 + 1000 = 2064 in
// all, but the block has 61. Writing must stop at the 61 bytes and not read beyond the block.
TEST_F(RiffLists, DibThatClaimsMoreThanItHoldsIsWrittenWithWhatItHolds) {
    const Bytes header = cat({le32(40), le32(2), le32(2), le16(1), le16(8), le32(0), le32(1000), le32(0),
                              le32(0), le32(256), le32(0)});
    const Bytes dib = cat({header, repeat(9, 21)});
    auto list = readDisp(dispChunk(CF_DIB, dib));
    EXPECT_EQ(writeDisp(*list), dispChunk(CF_DIB, dib));
}

// One pixel of 24 bits fills a row of 4 bytes, so the packed picture is 40 + 4 = 44 bytes. The 10
// bytes behind it are dropped.
TEST_F(RiffLists, DibIsCutToItsPackedSize) {
    const Bytes header = cat({le32(40), le32(1), le32(1), le16(1), le16(24), le32(0), le32(4), le32(0),
                              le32(0), le32(0), le32(0)});
    auto list = readDisp(dispChunk(CF_DIB, cat({header, repeat(5, 4), repeat(7, 10)})));
    EXPECT_EQ(writeDisp(*list), dispChunk(CF_DIB, cat({header, repeat(5, 4)})));
}

// Three nodes have nothing to write: no block at all, four zero bytes that read as an empty text,
// and a block of size 0. The fourth is written from its own data, although its read block is
// empty. Its third byte is the zero left by GlobalAllocMem, giving 4 + 3 = 7 and one pad byte.
TEST_F(RiffLists, DispNodesWithoutWritableDataAreSkipped) {
    std::unique_ptr<RIFFDispList> list;
    ASSERT_EQ(RIFFCreateDispList(list), 0);
    ASSERT_EQ(RIFFAppendDispNode(list.get(), RIFFNewDispNode(0, CF_TEXT, MemoryBlock(), MemoryBlock())), 0);
    ASSERT_EQ(RIFFAppendDispNode(list.get(), RIFFNewDispNode(0, CF_TEXT, GlobalAllocMem(4), MemoryBlock())),
              0);
    ASSERT_EQ(RIFFAppendDispNode(list.get(), RIFFNewDispNode(0, CF_TEXT, GlobalAllocMem(0), MemoryBlock())),
              0);
    MemoryBlock own = GlobalAllocMem(3);
    own.data()[0] = 'h';
    own.data()[1] = 'i';
    ASSERT_EQ(RIFFAppendDispNode(list.get(), RIFFNewDispNode(0, CF_TEXT, GlobalAllocMem(0), std::move(own))),
              0);
    EXPECT_EQ(writeDisp(*list), cat({text("DISP"), le32(7), le32(CF_TEXT), text("hi"), Bytes{0, 0}}));
    EXPECT_EQ(RIFFAppendDispNode(nullptr, RIFFDispNode()), 2);
}

// The node with format 0 and the text that starts with a zero are skipped, which leaves three of
// five. Format 2 is copied although writing would drop it. The node already in dest disappears,
// and copied data lands in ownData, with dataRead left null.
TEST_F(RiffLists, CopyKeepsOrderAndSkipsEmptyOrFormatlessNodes) {
    auto source = readDisp(cat({dispChunk(CF_TEXT, cat({text("one"), Bytes{0}})), dispChunk(2, text("xy")),
                                dispChunk(0, text("no format")), dispChunk(CF_TEXT, Bytes{0, 'z'}),
                                dispChunk(CF_DIB, repeat(1, 40))}));
    std::unique_ptr<RIFFDispList> dest;
    ASSERT_EQ(RIFFCreateDispList(dest), 0);
    ASSERT_EQ(RIFFAppendDispNode(dest.get(), RIFFNewDispNode(0, 5, GlobalAllocMem(1), MemoryBlock())), 0);
    ASSERT_EQ(RIFFCopyDispList(dest.get(), source.get()), 0);
    ASSERT_EQ(dest->nodes.size(), 3u);
    const uint32_t formats[] = {CF_TEXT, 2, CF_DIB};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(dest->nodes[i].clipboardFormat, formats[i]);
        EXPECT_TRUE(dest->nodes[i].dataRead.isNull());
        EXPECT_FALSE(dest->nodes[i].ownData.isNull());
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dest->nodes[0].ownData.data())), "one");
    EXPECT_EQ(RIFFCopyDispList(nullptr, source.get()), 2);
    EXPECT_EQ(RIFFCopyDispList(dest.get(), nullptr), 2);
}

TEST_F(RiffLists, DispReadOfTinyMissingOrLyingChunks) {
    const std::string name = path("lying.bin");
    // The chunk claims 0x7FFF0000 bytes but has 7, so the read fails with 3 and must not append a
    // partly filled node.
    writeFile(name, cat({text("DISP"), le32(0x7FFF'0000u), le32(CF_TEXT), text("abc")}));
    auto file = MmioFile::open(name, MmioFile::Mode::read);
    ChunkInfo chunkInfo;
    ASSERT_EQ(file->descend(chunkInfo, nullptr), 0);
    std::unique_ptr<RIFFDispList> list;
    ASSERT_EQ(RIFFCreateDispList(list), 0);
    EXPECT_EQ(RIFFReadDispChunk(*file, chunkInfo, list.get()), 3);
    EXPECT_EQ(RIFFReadDispChunk(*file, chunkInfo, nullptr), 2);
    EXPECT_TRUE(list->nodes.empty());
    // Shrinking the size by hand leaves room for the format alone, which is success without a
    // node.
    chunkInfo.size = 4;
    EXPECT_EQ(RIFFReadDispChunk(*file, chunkInfo, list.get()), 0);
    EXPECT_TRUE(list->nodes.empty());
}

// With false the nodes go and the list object stays usable; with true the pointer is emptied too,
// so a third call finds no list and reports 2.
TEST_F(RiffLists, FreeingDispListsWithAndWithoutTheirHead) {
    auto list = readDisp(dispChunk(CF_TEXT, text("ab")));
    ASSERT_EQ(RIFFFreeDispList(list, false), 0);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->nodes.empty());
    ASSERT_EQ(RIFFFreeDispList(list, true), 0);
    EXPECT_FALSE(list);
    EXPECT_EQ(RIFFFreeDispList(list, true), 2);
}

} // namespace
} // namespace cantrevo
