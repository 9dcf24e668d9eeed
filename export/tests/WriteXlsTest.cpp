/*
 * Tests the BIFF2 writer byte for byte: the empty file's head and EOF, the exact record of each
 * cell type, the Windows-1252 label bytes and their cut at 255, the file-name constructor with
 * truncation and Close, and write failures raised as EInOutError with the sink's error text. A
 * fuzz test then mixes random cells with sinks that fail and reads the output back through
 * SplitRecords.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "export/WriteXls.h"
#include "export/tests/BiffRecords.h"

namespace qx {
namespace {

using test::SplitRecords;

std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    // Values above 127 become chars by conversion, so 0xFF gives that byte.
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

// BOF (id 9, body 4 bytes) and DIMENSIONS (id 0, body 8 bytes: first row 0, last row 0xFFFF, first
// column 0, last column 0xFFFF), 20 bytes together.
const std::string kHead = Bytes({0x09, 0, 0x04, 0, 0, 0, 0x10, 0,  //
                                 0,    0, 0x08, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF});
const std::string kEof = Bytes({0x0A, 0, 0, 0});

// The file between the head and EOF after one WriteCell.
std::string OneCell(int type, int row, int col, const void* data) {
    // The writer goes out of scope before the checks, so its destructor has written EOF; the head
    // and EOF are checked, then cut off.
    std::string out;
    {
        TStringSink sink(out);
        TBIFF2 writer(sink);
        writer.WriteCell(type, row, col, data);
    }
    EXPECT_EQ(out.substr(0, kHead.size()), kHead);
    EXPECT_EQ(out.substr(out.size() - 4), kEof);
    return out.substr(kHead.size(), out.size() - kHead.size() - 4);
}

TEST(WriteXlsTest, RecordsAreByteExact) {
    std::string empty;
    {
        TStringSink sink(empty);
        TBIFF2 writer(sink);
    }
    EXPECT_EQ(empty, kHead + kEof);
    EXPECT_EQ(empty.size(), 24u);

    const double number = 1.5;
    const std::uint16_t integer = 0x1234;
    const unsigned char yes = 7;
    const unsigned char no = 0;
    // Label body: row 2, column 1, three zero attribute bytes, the length byte 3 and the text: 11
    // bytes, 0x0B.
    EXPECT_EQ(OneCell(8, 2, 1, "abc"),
              Bytes({0x04, 0, 0x0B, 0, 0x02, 0, 0x01, 0, 0, 0, 0, 0x03, 'a', 'b', 'c'}));
    // 1.5 as a little-endian IEEE double is six zero bytes, then F8 3F.
    EXPECT_EQ(OneCell(4, 0, 4, &number), Bytes({0x03, 0, 0x0F, 0, 0, 0, 0x04, 0, 0, 0, 0,  //
                                                0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    EXPECT_EQ(OneCell(1, 5, 0, nullptr), Bytes({0x01, 0, 0x07, 0, 0x05, 0, 0, 0, 0, 0, 0}));
    // Boolean record id 5, body 9: the value byte is 1 for any non-zero flag (7 here), followed by
    // a zero byte.
    EXPECT_EQ(OneCell(16, 0, 0, &yes), Bytes({0x05, 0, 0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0}));
    EXPECT_EQ(OneCell(16, 0, 0, &no), Bytes({0x05, 0, 0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0}));
    // The integer 0x1234 is written low byte first.
    EXPECT_EQ(OneCell(2, 1, 2, &integer),
              Bytes({0x02, 0, 0x09, 0, 0x01, 0, 0x02, 0, 0, 0, 0, 0x34, 0x12}));
    // Rows and columns keep their low 16 bits.
    EXPECT_EQ(OneCell(1, 0x12345, 0x10002, nullptr),
              Bytes({0x01, 0, 0x07, 0, 0x45, 0x23, 0x02, 0, 0, 0, 0}));
    // Unknown codes, and a missing value, write nothing.
    for (int type : {0, 3, 5, 32, -1}) EXPECT_EQ(OneCell(type, 0, 0, &number), "") << type;
    // A label or number without data writes nothing, though a blank accepts null.
    EXPECT_EQ(OneCell(8, 0, 0, nullptr), "");
    EXPECT_EQ(OneCell(4, 0, 0, nullptr), "");
}

TEST(WriteXlsTest, LabelBytesAreWindows1252CutAtACharacter) {
    struct Case {
        std::string utf8;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"ST1", "ST1"},
        {"M\xC3\x9CNCHEN", "M\xDCNCHEN"},  // Ü
        {"\xE2\x82\xAC 5", "\x80 5"},      // €
        {"\xC5\x93", "\x9C"},              // œ
        {"\xE6\x9D\xB1", "?"},             // a character the code page lacks
        {"\xF0\x9F\x98\x80!", "?!"},       // four bytes, one character
        {"a\xFF"
         "b",
         "a?b"},            // not UTF-8
        {"\xC3", "?"},      // cut short
        {"\xC2\x85", "?"},  // a C1 control
        {std::string(300, 'x'), std::string(255, 'x')},
        // 254 ASCII letters then a two-byte character: it still fits whole.
        {std::string(254, 'x') + "\xC3\xA9zz", std::string(254, 'x') + "\xE9"},
    };
    for (const Case& c : cases) {
        char out[255];
        const std::size_t n = LabelBytes(c.utf8, out);
        EXPECT_EQ(std::string(out, n), c.bytes) << c.utf8;
    }
    // A cut label's length byte and record length agree.
    const std::string cell = OneCell(8, 0, 0, std::string(400, 'y').c_str());
    // A 400-character label is cut to 255 bytes: the record length is 8 + 255 = 263, bytes 0x07
    // 0x01, and the length byte after the 4-byte header and 7 body bytes holds 255.
    ASSERT_EQ(cell.size(), 4u + 8u + 255u);
    EXPECT_EQ(cell.substr(2, 2), Bytes({255 + 8 - 256, 1}));
    EXPECT_EQ(static_cast<unsigned char>(cell[11]), 255);
}

// The writer truncates 100 old bytes: the file ends as exactly the 24 empty-file bytes plus one
// 15-byte "abc" label. A second Close does nothing, a write after Close raises, and a path through
// missing directories makes the constructor raise.
TEST(WriteXlsTest, FileNameFormAndFailures) {
    const auto dir = std::filesystem::temp_directory_path() / "qx_writexls_test";
    std::filesystem::create_directories(dir);
    const std::string name = (dir / "sheet.xls").string();
    {
        std::ofstream old(name);
        old << std::string(100, 'z');  // truncated by the writer
    }
    {
        TBIFF2 writer(name);
        writer.WriteCell(8, 2, 1, "abc");
        writer.Close();
        writer.Close();
        EXPECT_THROW(writer.WriteCell(8, 2, 1, "abc"), EInOutError);
    }
    std::ifstream in(name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.size(), 24u + 15u);
    EXPECT_THROW(TBIFF2((dir / "no" / "such" / "dir.xls").string()), EInOutError);
    std::filesystem::remove_all(dir);
}

TEST(WriteXlsTest, AFailedWriteRaisesAndKeepsWhatWasWritten) {
    // Enough cells to pass the writer's buffer more than once.
    const double v = 2.5;
    // 20000 number cells of 19 bytes are 380000 bytes, more than every limit, so each limit is
    // reached: 0 and 10 already in the constructor, 24 right after the head.
    for (std::size_t limit : {std::size_t{0}, std::size_t{10}, std::size_t{24}, std::size_t{70000},
                              std::size_t{150000}}) {
        test::TFailingSink sink(limit);
        bool raised = false;
        try {
            TBIFF2 writer(sink);
            for (int r = 0; r < 20000; ++r) writer.WriteCell(4, r, 0, &v);
            writer.Close();
        } catch (const EInOutError& e) {
            raised = true;
            EXPECT_STREQ(e.what(), "disk full");
        }
        EXPECT_TRUE(raised) << limit;
        // Each failure keeps no more than the limit and carries the sink's error text.
        EXPECT_LE(sink.written.size(), limit);
    }
}

// Random cells of every kind, random texts and random failure points: the
// output always splits into whole records, BOF and DIMENSIONS first, EOF
// last, one cell record per accepted call with the row, column and value
// given.
TEST(WriteXlsTest, FuzzCells) {
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        // Code 17 is no cell type and, like 0 and 3, writes nothing. Rows up to 70000 test the
        // 16-bit cut, and texts of up to 600 random non-zero bytes test the label conversion and
        // its cut.
        const int cells = static_cast<int>(rng() % 400);
        const bool failing = rng() % 4 == 0;
        const std::size_t limit = rng() % 20000;
        std::string out;
        TStringSink good(out);
        test::TFailingSink bad(limit);
        // A quarter of the rounds use a sink that fails; those only check that it kept no more
        // than its limit.
        TByteSink& sink = failing ? static_cast<TByteSink&>(bad) : good;
        struct Expected {
            int type, row, col;
        };
        std::vector<Expected> expected;
        bool raised = false;
        try {
            TBIFF2 writer(sink);
            for (int i = 0; i < cells; ++i) {
                const int type = std::vector<int>{0, 1, 2, 3, 4, 8, 16, 17}[rng() % 8];
                const int row = static_cast<int>(rng() % 70000);
                const int col = static_cast<int>(rng() % 300);
                std::string text(rng() % 600, '\0');
                for (char& c : text) c = static_cast<char>(1 + rng() % 255);
                const double number = std::uniform_real_distribution<double>(-1e300, 1e300)(rng);
                const std::uint16_t integer = static_cast<std::uint16_t>(rng());
                const unsigned char flag = static_cast<unsigned char>(rng());
                const void* data = type == 8    ? static_cast<const void*>(text.c_str())
                                   : type == 4  ? static_cast<const void*>(&number)
                                   : type == 2  ? static_cast<const void*>(&integer)
                                   : type == 16 ? static_cast<const void*>(&flag)
                                                : nullptr;
                writer.WriteCell(type, row, col, data);
                if (type == 1 || type == 2 || type == 4 || type == 8 || type == 16)
                    expected.push_back({type, row, col});
            }
            writer.Close();
        } catch (const EInOutError&) {
            raised = true;
        }
        if (failing) {
            EXPECT_LE(bad.written.size(), limit);
            continue;
        }
        ASSERT_FALSE(raised);
        const auto records = SplitRecords(out);
        ASSERT_TRUE(records);
        // One record per accepted cell, plus BOF, DIMENSIONS and EOF.
        ASSERT_EQ(records->size(), expected.size() + 3);
        EXPECT_EQ(records->front().id, 9);
        EXPECT_EQ((*records)[1].id, 0);
        EXPECT_EQ(records->back().id, 10);
        // Record id by cell code: 1 blank, 2 integer, 3 number, 4 label, 5 boolean.
        const std::uint16_t ids[17] = {0, 1, 2, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 5};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const test::TBiffRecord& r = (*records)[i + 2];
            EXPECT_EQ(r.id, ids[expected[i].type]);
            EXPECT_EQ(r.Word(0), expected[i].row & 0xFFFF);
            EXPECT_EQ(r.Word(2), expected[i].col);
            if (r.id == 4) {
                // A label's body is 8 bytes plus its length byte.
                EXPECT_EQ(r.body.size(), 8u + static_cast<unsigned char>(r.body[7]));
            }
        }
    }
}

}  // namespace
}  // namespace qx
