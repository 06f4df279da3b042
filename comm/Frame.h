#pragma once
// The controller's frame format as pure functions, for both ends of the line
// (the tool and the virtual controller).
//
// Request:  STX "01" (node) "00" (sub-address) "0" (service ID) command-text ETX BCC
// Answer:   STX node(2) sub-address(2) end-code(2) echo(4) response-code(4) data ETX BCC
// BCC: exclusive OR of every byte after STX up to and including ETX.
// The answer text handed to the command layer runs from the echo up to, not
// including, ETX: echo(4) + response-code(4) + data.

#include <string>
#include <string_view>

namespace varnex::frame {

constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';

// Exclusive OR of all bytes.
unsigned char Bcc(std::string_view bytes);

// The request frame for a command text.
std::string BuildRequestFrame(std::string_view commandText);

// An answer frame. `echo` is the four characters after the end code (the
// command's first four characters), `data` may be empty.
std::string BuildAnswerFrame(std::string_view echo, std::string_view data,
                             std::string_view endCode = "00", std::string_view responseCode = "0000",
                             int node = 1, int subAddress = 0);

// ---- Checking a received answer (the tool's side) ----

struct AnswerCheck {
    int code = 0;                 // 0, -7 nothing, -8 end code, -9 response code, -10 BCC
    std::string endCode;          // the two characters at offset 5 (fewer when cut short)
    std::string responseCode;     // the four characters at offset 11
    unsigned receivedBcc = 0;     // the last byte
    unsigned computedBcc = 0;     // over offsets 1 .. N-2
    std::string answerText;       // on success: offsets 7 .. N-2
};

// Checks an assembled answer in this order: nothing received (-7), end code
// not "00" (-8), response code not "0000" (-9), BCC (-10). A text too short
// to hold a field fails that field's check.
AnswerCheck CheckAnswer(std::string_view received);

// True when a received piece completes an answer: its last-but-one byte is ETX.
inline bool PieceEndsAnswer(std::string_view piece) {
    return piece.size() >= 2 && piece[piece.size() - 2] == kEtx;
}

// The characters between STX and ETX of a frame, for traces (the whole text
// when it has no STX/ETX).
std::string FrameBody(std::string_view frame);

// ---- Reading requests (the controller's side) ----

struct RequestFrame {
    int node = 0;
    int subAddress = 0;
    int serviceId = 0;
    std::string commandText;
};

enum class RequestParse {
    kOk,          // a whole frame was taken
    kIncomplete,  // no whole frame yet; keep the bytes
    kBadBcc,      // a whole frame was taken but its BCC is wrong
    kMalformed,   // a whole frame was taken but its header is not "NNSSI" digits
};

// Takes the first frame from the front of `buffer`: bytes before STX are
// dropped, the frame (STX .. ETX BCC) is removed from the buffer and parsed.
RequestParse TakeRequestFrame(std::string& buffer, RequestFrame& request);

}  // namespace varnex::frame
