// A recorded run: everything the game learned from outside, in order (see
// FORMAT.md beside this file). Pure: the writer turns answers into bytes,
// the reader bytes into answers; neither does any I/O, so the terminal, the
// Windows console and the page share them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/save_result.h"
#include "replay/answer_feed.h"

namespace bgz {

constexpr char recording_magic[4] = {'B', 'G', 'Z', 'R'};
constexpr unsigned recording_format = 1;
// Bounds of what the reader takes, and so of what the writer writes: a
// whole file, and one string in it (the writer cuts a longer one).
constexpr size_t recording_max_bytes = 4u << 20;
constexpr size_t recording_max_string = 64u << 10;

// CRC-32 (the zlib/PNG one), continued from crc.
uint32_t crc32(std::string_view bytes, uint32_t crc = 0);

// A recording holds answers (replay/answer_feed.h) in its own order, and
// checks among them.
using RecordedEvent = Answer;

// Builds a recording's bytes. pending() gives the bytes made since the last
// call, for the caller to write through.
class RecordingWriter {
public:
    explicit RecordingWriter(std::string_view game_version);

    void key(long long ms);
    // A test of a held key and its answer; writes a flip when the guess was wrong.
    void held(int vk, bool answer);
    void swallow() { guess_.swallow(); }
    void token(long long ms, const std::string& text);
    void integer(long long ms, std::optional<long long> value);
    void fetch(const std::optional<std::string>& body);
    void save(SaveResult result);
    void clock(long long seconds);
    void notice(long long ms);
    // Everything so far can be checked: a reader plays up to here.
    void check();
    // The run is over: the end mark and its check. Nothing follows.
    void end();
    bool ended() const { return ended_; }
    // The recording reached the reader's bound (recording_max_bytes): what
    // came after was left out, and the run plays up to the last check.
    bool full() const { return full_; }

    std::string pending();

private:
    bool open() const { return !ended_ && !full_; }
    // Whether the entry begun at before leaves room_after within the bound;
    // if not, takes it back and stops the recording.
    bool fits(size_t before, size_t room_after);
    // A check, leaving room_after for what must be able to follow it.
    void write_check(size_t room_after);
    void tag(Answer::Kind t);
    void varint(uint64_t v);
    void string(std::string_view s);

    std::string out_;
    size_t taken_ = 0;
    uint32_t crc_ = 0;
    size_t crc_upto_ = 0;
    long long tests_ = 0;  // tests answered as guessed since the last event
    long long last_clock_ = 0;
    HeldGuess guess_;
    bool ended_ = false;
    bool full_ = false;
};

struct ReadRecording {
    enum Status {
        whole,  // ends with its end mark
        cut_short,  // no end mark: a run ended by a signal, or a file cut; plays up to its last check
        bad,  // not a recording this game can play: error says why
    } status = bad;
    std::string error;  // one line, for bad
    std::string game_version;  // of the game that recorded it
    // The file's bytes, checked. Its answers are read from them as the
    // replay goes (RecordedEvents): a file of a million tiny entries takes
    // the file's size, not a million answers'.
    std::string bytes;
    size_t events_from = 0;  // the first entry after the header
    size_t events_to = 0;  // the end of the last check: nothing after it is played
    // For a run cut short: the tests of held keys the last check vouches
    // for, the count of the end event that stands for the missing end mark.
    long long stop_count = 0;
};

// Reads a recording of this game's format, never outside its bytes; one
// made by another version of the game than game_version is bad (its runs
// would not be the same). An empty game_version takes any. The bytes are
// kept in the result (moved, when the caller gives them up).
ReadRecording read_recording(std::string bytes, std::string_view game_version = BGZ_VERSION);

// The answers of a recording that was read (not bad), one at a time, checks
// left out; a run cut short ends in an end event of its stop_count. The
// recording must outlive it.
class RecordedEvents {
public:
    explicit RecordedEvents(const ReadRecording& rec);
    // The next answer; false after the last.
    bool next(RecordedEvent& e);

private:
    const ReadRecording& rec_;
    size_t pos_;
    long long clock_ = 0;
    bool done_ = false;
};

}  // namespace bgz
