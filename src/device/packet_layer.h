#pragma once
// Serial packets of the Garmin device interface protocol: framing, checksum,
// DLE stuffing, the reply wait and the serial trace. The data-arrival handler
// that fills InBuffer is Window1Class::Serial1_DataAvailable.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vesk {

// Packet numbers of the Ack and the Nak under every link protocol.
constexpr int32_t Pid_Ack_Byte = 6;
constexpr int32_t Pid_Nak_Byte = 21;

// The two data bytes of an Ack, a Nak or a command: value, then 0.
std::string Id_Data(int32_t value);

// Data byte k (from 0) of the frame in Packet, or -1 when the frame has none.
int32_t Packet_Data_Byte(int32_t k);

// Leaves the stuffed frame of a packet in Packet, its id in PacketID and the
// number of data bytes in DataLength. More than 255 data bytes cannot be
// framed and throw an OutOfBoundsException.
void Format_Packet(int32_t id, const std::string& data);

// Works on the unstuffed frame in Packet. Building (false): writes the
// checksum into its place and returns false. Testing (true): returns true,
// after telling the user, when the checksum is wrong.
bool CheckSum(bool testing);

// Traces and writes Packet, then waits up to PreferenceWaitTime plus the reply
// wait base for a frame end; DataReceivedFlag tells the caller whether one
// came.
void Send_Packet();

// Takes the first frame off InBuffer; true when its checksum is right and its
// id is the expected one (-1: any id). One frame at a time: a wrong checksum
// is told once; the identification and the downloads end their attempt
// there, and the frames that came with it (a burst of damage) go with the
// retry's drain, untold. An upload reads a record's answer on past it, and
// takes the frames after it with tellDamage false: a wrong checksum is then
// not told (LastReceiveOutcome says so).
bool Receive_Packet(int32_t expected, bool tellDamage = true);

// Empties InBuffer, lowers DataReceivedFlag and forgets the frame the line
// was bringing: what a caller does before a product request and at each
// attempt of an opening exchange.
void Empty_InBuffer();

// Flushes Window1's serial line and forgets the frame that was arriving on
// it; whole frames already in InBuffer stay. A plain discard, for where
// nothing can be on its way (after Open, before a first request, before
// Close).
void Flush_Line();

// A sound Ack or Nak frame that was let go by unread: by a drain, or
// because it was waiting before an upload sent its next packet. named is its
// first data byte (-1: none). A damaged frame is never one: its id byte
// cannot be trusted.
struct LetGoAnswer {
  int32_t id;
  int32_t named;
};

// The retry rule of every step of an exchange. After a first failure the
// receiver may still be sending its answer to the first attempt: what the
// line brings is let go by until it falls quiet (see the quiet time below)
// and InBuffer is emptied, so that nothing of the first attempt is taken for
// the second's, and true says to try the step again. After the second the
// failure's message is shown under the standard pointer and false says the
// step has failed. A step that succeeds clears RetryFlag itself. A lost line
// gets no second attempt (it cannot succeed): see Show_Link_Failure.
//
// The quiet time: the line's time for 100 characters (a receiver sends the
// frames of one answer back to back, a few character times apart), and
// beyond that the longest this receiver has taken to answer since its
// identification began (NoteReplyTime), so that an answer as late as the
// receiver's own pace still goes by; never longer than the reply wait.
// The sound Acks and Naks that the drain lets go by are appended to letGo
// when it is given.
bool Another_Attempt(const std::string& failure, std::vector<LetGoAnswer>* letGo = nullptr);

// After a step that succeeded on its second attempt whose first attempt got
// no answer in time: that answer may still come, behind the one taken or
// even ahead of it (then the second attempt's is the one to come). Frames of
// the answer's ids (answerIds) are let go by until the line falls quiet;
// any other frame is kept for the next step. After a first attempt that was
// answered, its answer has gone with the retry, and nothing is dropped. The
// sound Acks and Naks let go by are appended to letGo when it is given.
void Settle_After_Retry(std::initializer_list<int32_t> answerIds, std::vector<LetGoAnswer>* letGo = nullptr);

// Before an upload sends its next packet: the frames already waiting answer
// nothing it has asked yet, and none may be taken for the next packet's
// answer. When a whole frame waits, or one is partly in, the line is let run
// until it is quiet (as before a second attempt) and everything it brought
// goes; the sound Acks and Naks among it are appended to letGo. When nothing
// waits, it returns at once, without a wait.
void Let_Waiting_Frames_Go(std::vector<LetGoAnswer>& letGo);

// A record's answer: waits until InBuffer holds a whole frame, or until the
// record's deadline (the reply wait from the end of the last Send_Packet's
// write, then the quiet time of a drain, see Another_Attempt), however much
// else streams in meanwhile. After damage (`damaged`: a frame with a wrong
// checksum was taken; or Bytes_Formed_No_Frame) it ends sooner, once the line
// has been quiet for the quiet time. True when a whole frame waits; false at
// once when the line is lost.
bool Await_Answer(bool damaged);

// Whether bytes that formed no frame (noise, a frame cut short, a byte lost
// or added, a lone DLE) have arrived since the last Send_Packet's write, or a
// frame is partly in now: an answer may have come that could not be read.
bool Bytes_Formed_No_Frame();

// The frame just taken answers the packet sent last: the time it took, from
// the end of the write, counts toward the receiver's pace.
void NoteReplyTime();

// A new receiver may be on the line: its pace is learnt again.
void ForgetReplyPace();

// Whether Window1's line has hung up or failed: then no reply can come, and
// every wait on it ends at once.
bool Line_Lost();

// Shows a step's failure under the standard pointer; on a lost line that of a
// receiver that does not answer instead, whatever the step was waiting for.
void Show_Link_Failure(const std::string& failure);

// Waits, within `limit` ticks from `start`, until InBuffer holds a whole
// frame; true when it does, false at once when the line is lost. For a
// packet that may still be on its way when the one before it has been taken.
bool Await_Whole_Frame(int32_t start, int32_t limit);

// The reply wait: PreferenceWaitTime plus the reply wait base.
int32_t Reply_Wait();

// What the last Receive_Packet did with InBuffer.
enum class ReceiveOutcome { NothingTaken, ChecksumWrong, Taken };
ReceiveOutcome LastReceiveOutcome();

// The fixed part of every reply wait, in ticks: 300 in the program. Tests
// shorten it so that a silent receiver costs them little time.
int32_t ReplyWaitBase();
void SetReplyWaitBase(int32_t ticks);

// The layer as the program starts it: the reply wait base of 300, no frame
// half gathered, nothing taken. Tests start each case from here, as a new
// process would.
void ResetPacketLayer();

// Polls Window1's serial line until `limit` ticks have passed since `start`,
// or, when stopOnFrame is set, until DataReceivedFlag is true; at once when
// the line is lost. While a frame
// is partly in, it first sleeps through the time its rest needs on the line.
// The window keeps painting meanwhile (see Run_Link_Events).
void Poll_Serial_Until(int32_t start, int32_t limit, bool stopOnFrame);

// The name of the port numbered PreferencePort in the system's list, empty
// when the list has no such port.
std::string PreferencePortName();

// Appends a line to the serial trace while TraceFlag is set.
void Trace_Line(const std::string& line);
// Appends the prefix and the port's name while TraceFlag is set; the port
// list is not read otherwise.
void Trace_Port_Line(const char* prefix);

// Two upper-case hexadecimal digits per byte, no separators.
std::string Hex_String(const std::string& bytes);

}  // namespace vesk
