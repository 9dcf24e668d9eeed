/*
 * Writes a BIFF2 worksheet as records laid straight into memory that the byte sink hands out by
 * Room and takes back by Advance: BOF and DIMENSIONS on construction, cell records after that, and
 * EOF on Close. WriteCell goes through the member fields RecordId, RecordLength, Row, Col and
 * Data, with a per-type setup, WriteCellPrefix and EndRecord. WriteLabelCell, WriteLabelBytes and
 * WriteNumberCell build the same bytes in one piece. Labels are converted from UTF-8 to
 * Windows-1252. A sink failure sets failed_, after which cell writes raise EInOutError and Close
 * writes nothing more.
 */
#include "export/WriteXls.h"

#include <bit>
#include <cstring>

namespace qx {
namespace {

// Values are copied as they lie in memory; the format is little-endian.
static_assert(std::endian::native == std::endian::little);

// Windows-1252 bytes 0x80..0x9F by their Unicode code points; 0 where the
// code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// ASCII and U+00A0..U+00FF are the same byte in Windows-1252; U+20AC is found at index 0 and
// becomes 0x80. Everything else, including U+0080..U+009F, becomes '?'.
char Cp1252Byte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

// The code point of the UTF-8 sequence at text[i], advancing i; an invalid
// sequence gives U+FFFD and advances by one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b < 0x80) {
        ++i;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The last byte of the sequence is text[i + extra], so it must lie before the end. A lone
    // "\xC3" of size 1 gives 0 + 1 >= 1, which yields U+FFFD.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(i + static_cast<std::size_t>(k));
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below min 0x80), values above U+10FFFF and
    // surrogates. Advancing by a single byte lets the next byte be read as a fresh start.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

// Each code point becomes one byte, and at most 255 bytes are written. For example, "Müller" (7
// UTF-8 bytes) gives 6 bytes, with ü as 0xFC. The OR test looks only at the bytes that fit in the
// output, so later non-ASCII text is cut off anyway.
std::size_t LabelBytes(std::string_view utf8, char (&out)[255]) {
    // Plain ASCII, the usual case, is copied as it is.
    const std::size_t head = utf8.size() < sizeof out ? utf8.size() : sizeof out;
    unsigned char high = 0;
    for (std::size_t i = 0; i < head; ++i) high |= static_cast<unsigned char>(utf8[i]);
    if (high < 0x80) {
        std::memcpy(out, utf8.data(), head);
        return head;
    }
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < utf8.size() && n < sizeof out) {
        const char c = utf8[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            out[n++] = c;
            ++i;
        } else {
            out[n++] = Cp1252Byte(NextCodePoint(utf8, i));
        }
    }
    return n;
}

TBIFF2::TBIFF2(const std::string& FileName)
    : file_(std::make_unique<TFileSink>(FileName)), out_(*file_) {
    // Start writes records at once, so construction can raise EInOutError from the sink.
    Start();
}

TBIFF2::TBIFF2(TByteSink& sink) : out_(sink) {
    Start();
}

void TBIFF2::Start() {
    FirstRow = 0;
    // The dimensions are written before any cell is known, so they span the whole row and column
    // range.
    LastRow = 0xFFFF;
    FirstCol = 0;
    LastCol = 0xFFFF;
    WriteBof();
    WriteDimensions();
}

TBIFF2::~TBIFF2() {
    // A failed writer is left as it is.
    if (closed_ || failed_) return;
    try {
        Close();
    } catch (...) {
        // A destructor cannot raise; Close reports this failure.
    }
}

void TBIFF2::Close() {
    if (closed_) return;
    // Set first, so a later Close or the destructor does nothing, even when EOF or Finish raises.
    closed_ = true;
    if (failed_) return;
    WriteEof();
    try {
        out_.Finish();
    } catch (...) {
        failed_ = true;
        throw;
    }
}

void TBIFF2::PutWord(std::uint16_t w) {
    std::memcpy(record_, &w, 2);
    record_ += 2;
}

void TBIFF2::WriteRecordHeader() {
    // Room for the longest record; the bytes go straight into the output.
    try {
        // 4 header + 7 cell prefix + 1 length byte + 255 label bytes covers the longest record, so
        // the writers that follow fill it without checks.
        record_ = out_.Room(4 + 7 + 1 + 255);
    } catch (...) {
        failed_ = true;
        throw;
    }
    // RecordLength is the length of the record's body, not counting the 4-byte header.
    const std::uint16_t header[2] = {RecordId, RecordLength};
    std::memcpy(record_, header, 4);
    record_ += 4;
}

void TBIFF2::EndRecord() {
    out_.Advance(record_);
}

void TBIFF2::SetBofHeader() {
    RecordId = 9;
    RecordLength = 4;
}

void TBIFF2::SetDimensionsHeader() {
    RecordId = 0;
    RecordLength = 8;
}

void TBIFF2::WriteBof() {
    SetBofHeader();
    WriteRecordHeader();
    PutWord(0x0000);  // version
    PutWord(0x0010);  // worksheet
    EndRecord();
}

void TBIFF2::WriteDimensions() {
    SetDimensionsHeader();
    WriteRecordHeader();
    PutWord(FirstRow);
    PutWord(LastRow);
    PutWord(FirstCol);
    PutWord(LastCol);
    EndRecord();
}

void TBIFF2::WriteEof() {
    RecordId = 10;
    RecordLength = 0;
    WriteRecordHeader();
    EndRecord();
}

void TBIFF2::WriteBlank() {
    RecordId = 1;
    RecordLength = 7;
    WriteRecordHeader();
    // The header carries the whole body length, here 7. Afterwards RecordLength holds how many
    // value bytes WriteCell copies after the prefix: 0 here, 2 for integers, 8 for numbers and the
    // label's length for labels.
    RecordLength = 0;
}

void TBIFF2::WriteInteger() {
    RecordId = 2;
    RecordLength = 9;
    WriteRecordHeader();
    RecordLength = 2;
}

void TBIFF2::WriteNumber() {
    RecordId = 3;
    RecordLength = 15;
    WriteRecordHeader();
    RecordLength = 8;
}

// Data is read as a zero-terminated string. The body is 7 prefix bytes, a length byte and the
// converted bytes held in label_.
int TBIFF2::WriteLabel() {
    labelLength_ = LabelBytes(static_cast<const char*>(Data), label_);
    RecordId = 4;
    RecordLength = static_cast<std::uint16_t>(labelLength_ + 8);
    WriteRecordHeader();
    RecordLength = static_cast<std::uint16_t>(labelLength_);
    return static_cast<int>(labelLength_);
}

void TBIFF2::WriteBoolean() {
    RecordId = 5;
    RecordLength = 9;
    WriteRecordHeader();
    // Zero, because WriteCell writes the boolean's two bytes itself.
    RecordLength = 0;
}

void TBIFF2::WriteCellPrefix() {
    // Row, column, then three attribute bytes of 0.
    const std::uint16_t prefix[4] = {static_cast<std::uint16_t>(Row & 0xFFFF),
                                     static_cast<std::uint16_t>(Col & 0xFFFF), 0, 0};
    // Seven of the prefix's eight bytes: row, column and three zero attribute bytes. Rows above
    // 65535 wrap.
    std::memcpy(record_, prefix, 7);
    record_ += 7;
}

void TBIFF2::WriteCell(int CellType_, int Row_, int Col_, const void* Data_) {
    if (closed_) throw EInOutError("the spreadsheet is closed");
    if (failed_) throw EInOutError("the spreadsheet could not be written");
    CellType = CellType_;
    Row = Row_;
    Col = Col_;
    Data = Data_;
    // A null Data writes nothing unless the cell is blank, and an unknown type writes nothing
    // either.
    if (Data == nullptr && CellType != kBlankCell) return;
    const char* value = static_cast<const char*>(Data);
    switch (CellType) {
        case kBlankCell: WriteBlank(); break;
        case kIntegerCell: WriteInteger(); break;
        case kNumberCell: WriteNumber(); break;
        case kLabelCell:
            WriteLabel();
            value = label_;
            break;
        case kBooleanCell: WriteBoolean(); break;
        default: return;
    }
    WriteCellPrefix();
    if (CellType == kLabelCell) {
        *record_++ = static_cast<char>(RecordLength);
    } else if (CellType == kBooleanCell) {
        *record_++ = *value != 0 ? 1 : 0;
        *record_++ = 0;  // not an error value
    }
    // By now RecordLength is the count of value bytes, not the body length.
    if (RecordLength > 0) std::memcpy(record_, value, RecordLength);
    record_ += RecordLength;
    EndRecord();
}

void TBIFF2::WriteLabelCell(int Row_, int Col_, std::string_view utf8) {
    const std::size_t size = LabelBytes(utf8, label_);
    WriteLabelBytes(Row_, Col_, label_, size);
}

void TBIFF2::RaiseUnwritable() const {
    if (closed_) throw EInOutError("the spreadsheet is closed");
    throw EInOutError("the spreadsheet could not be written");
}

char* TBIFF2::FlushForRoom(std::size_t size) {
    try {
        return out_.Room(size);
    } catch (...) {
        failed_ = true;
        throw;
    }
}

inline char* TBIFF2::CellRoom(std::size_t size) {
    if (closed_ || failed_) RaiseUnwritable();
    // When the sink's buffer has no room, it gives no pointer and Room is asked instead. A failure
    // there marks the writer failed.
    if (char* const room = out_.RoomWithoutFlush(size)) return room;
    return FlushForRoom(size);
}

// The cell records below are the ones WriteCell writes, put together in one
// piece: the record header, row, column, three attribute bytes, the value.
// The head is made in registers and stored whole.
namespace {

// Copies up to 32 bytes with moves of fixed size that overlap (a short
// copy of variable length otherwise goes by a slow string instruction);
// longer runs by memcpy.
inline void CopyBytes(char* to, const char* from, std::size_t size) {
    // Two copies of n bytes, one at the start and one at the end, cover any size from n to 2n. For
    // size 11, the uint64 copies cover bytes 0..7 and 3..10.
    const auto pair = [&](auto word) {
        constexpr std::size_t n = sizeof word;
        std::memcpy(&word, from, n);
        std::memcpy(to, &word, n);
        std::memcpy(&word, from + size - n, n);
        std::memcpy(to + size - n, &word, n);
    };
    struct Bytes16 {
        char b[16];
    };
    if (size > 32)
        std::memcpy(to, from, size);
    else if (size >= 16)
        pair(Bytes16{});
    else if (size >= 8)
        pair(std::uint64_t{});
    else if (size >= 4)
        pair(std::uint32_t{});
    else if (size > 0) {
        // Bytes 0, size/2 and size-1 cover sizes 1 to 3. Size 2 writes byte 1 twice.
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

// In little-endian order the id lands in bytes 0-1, the length in 2-3, the row in 4-5 and the
// column in 6-7.
std::uint64_t CellHead(std::uint64_t id, std::uint64_t length, int row, int col) {
    return id | length << 16 | static_cast<std::uint64_t>(row & 0xFFFF) << 32 |
           static_cast<std::uint64_t>(col & 0xFFFF) << 48;
}

}  // namespace

void TBIFF2::WriteLabelBytes(int Row_, int Col_, const char* bytes, std::size_t size) {
    if (size > 255) size = 255;
    char* const record = CellRoom(12 + size);
    const std::uint64_t head = CellHead(4, size + 8, Row_, Col_);
    // The three attribute bytes of 0 and the label's length.
    const auto tail = static_cast<std::uint32_t>(size << 24);
    std::memcpy(record, &head, 8);
    std::memcpy(record + 8, &tail, 4);
    CopyBytes(record + 12, bytes, size);
    out_.Advance(record + 12 + size);
}

void TBIFF2::WriteNumberCell(int Row_, int Col_, double value) {
    // 19 bytes: a 4-byte header, a 7-byte prefix and an 8-byte double. The three attribute bytes
    // come from the zero word at 8..10.
    char* const record = CellRoom(19);
    const std::uint64_t head = CellHead(3, 15, Row_, Col_);
    const std::uint32_t attributes = 0;
    std::memcpy(record, &head, 8);
    std::memcpy(record + 8, &attributes, 3);
    std::memcpy(record + 11, &value, 8);
    out_.Advance(record + 19);
}

}  // namespace qx
