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

#include "replay/answer_feed.h"
#include "io/save_result.h"

namespace bgz {

constexpr char recording_magic[4] = {'B', 'G', 'Z', 'R'};
constexpr unsigned recording_format = 1;
// Bounds of what the reader takes: a whole file, and one string in it.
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

    std::string pending();

private:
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
};

struct ReadRecording {
    enum Status {
        whole,      // ends with its end mark
        cut_short,  // no end mark: a run ended by a signal, or a file cut; plays up to its last check
        bad,        // not a recording this game can play: error says why
    } status = bad;
    std::string error;         // one line, for bad
    std::string game_version;  // of the game that recorded it
    // The answers up to the last check, checks left out; for a run cut
    // short, the tests of held keys the last check vouches for follow as
    // the count of a final end event.
    std::vector<RecordedEvent> events;
};

// Reads a recording of this game's format, never outside its bytes; one
// made by another version of the game than game_version is bad (its runs
// would not be the same). An empty game_version takes any.
ReadRecording read_recording(std::string_view bytes, std::string_view game_version = BGZ_VERSION);

}  // namespace bgz
