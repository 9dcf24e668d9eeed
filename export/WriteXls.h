// A writer of single-sheet BIFF2 spreadsheet files: records of a 16-bit
// identifier, a 16-bit body length and the body, little-endian. A file is
// BOF, DIMENSIONS, the cell records in the order written, and EOF.
//
// The writer knows nothing of charts: it writes one cell at a time by row,
// column, cell type and a pointer to the value. Every write is checked; a
// failed write raises EInOutError and nothing is rolled back.
//
// Labels: the program's text is UTF-8, and a BIFF2 file has no place to say
// which code page its labels are in, so spreadsheet programs read them in
// the Western Windows code page. A label cell therefore holds the text
// converted to Windows-1252: characters it lacks (and bytes that are not
// UTF-8) become "?", and the text is cut after 255 characters, the most the
// one-byte length holds. A cut always falls between whole characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "export/ByteSink.h"

namespace qx {

// The label bytes of a UTF-8 text (see above); returns their number.
std::size_t LabelBytes(std::string_view utf8, char (&out)[255]);

class TBaseSave {
public:
    // Cell type codes; any other code writes nothing.
    enum : int {
        kBlankCell = 1,     // Data: nothing (may be null)
        kIntegerCell = 2,   // Data: a 16-bit unsigned integer
        kNumberCell = 4,    // Data: a double
        kLabelCell = 8,     // Data: a zero-terminated UTF-8 text
        kBooleanCell = 16,  // Data: a byte, non-zero is true
    };

    virtual ~TBaseSave() = default;

    virtual void WriteBlank() = 0;
    virtual void WriteInteger() = 0;
    virtual void WriteNumber() = 0;
    // Returns the label's length in bytes.
    virtual int WriteLabel() = 0;
    // Writes one cell record. A null Data writes nothing except for a
    // blank cell.
    virtual void WriteCell(int CellType, int Row, int Col, const void* Data) = 0;

protected:
    // The sheet extent, fixed at creation.
    std::uint16_t FirstRow = 0;
    std::uint16_t LastRow = 0xFFFF;
    std::uint16_t FirstCol = 0;
    std::uint16_t LastCol = 0xFFFF;
    // The cell being written.
    int CellType = 0;
    int Row = 0;
    int Col = 0;
    const void* Data = nullptr;
};

class TBIFF2 final : public TBaseSave {
public:
    // Creates (or truncates) the file and writes BOF and DIMENSIONS.
    // Raises EInOutError when the file cannot be created or written.
    explicit TBIFF2(const std::string& FileName);
    // The same onto any sink, which must outlive the writer.
    explicit TBIFF2(TByteSink& sink);
    // Writes EOF and completes the output unless Close ran; a failure here
    // cannot be raised and is dropped: call Close to learn of it.
    ~TBIFF2() override;
    TBIFF2(const TBIFF2&) = delete;
    TBIFF2& operator=(const TBIFF2&) = delete;

    void WriteCell(int CellType, int Row, int Col, const void* Data) override;
    // A label from a text of known length (no terminator needed).
    void WriteLabelCell(int Row, int Col, std::string_view utf8);
    // A label of bytes already converted (LabelBytes): at most 255.
    void WriteLabelBytes(int Row, int Col, const char* bytes, std::size_t size);
    // A number cell.
    void WriteNumberCell(int Row, int Col, double value);
    // Writes EOF and completes the output (a file is closed). Raises
    // EInOutError. Later calls do nothing.
    void Close();

    void WriteBlank() override;
    void WriteInteger() override;
    void WriteNumber() override;
    int WriteLabel() override;

    virtual void SetBofHeader();
    virtual void SetDimensionsHeader();
    virtual void WriteBof();
    virtual void WriteRecordHeader();
    virtual void WriteDimensions();
    virtual void WriteEof();
    virtual void WriteBoolean();

private:
    void Start();
    void PutWord(std::uint16_t w);
    void WriteCellPrefix();
    // Room for a cell record of size bytes. Raises EInOutError.
    char* CellRoom(std::size_t size);
    char* FlushForRoom(std::size_t size);
    [[noreturn]] void RaiseUnwritable() const;
    // The record written since WriteRecordHeader joins the output.
    void EndRecord();

    std::unique_ptr<TFileSink> file_;
    TSinkWriter out_;
    bool closed_ = false;
    bool failed_ = false;
    std::uint16_t RecordId = 0;
    std::uint16_t RecordLength = 0;
    // Where the record being written goes on.
    char* record_ = nullptr;
    // The label's bytes, converted.
    char label_[255] = {};
    std::size_t labelLength_ = 0;
};

}  // namespace qx
