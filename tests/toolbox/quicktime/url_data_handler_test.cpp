// The 'url ' data handler against a loopback HTTP server: which URLs it takes, sizes as
// the server states them, ranged reads that write no more than was asked, servers that
// ignore ranges or send short bodies, redirects to local files refused, and cancelling a
// read so that nothing is written or completed afterwards.
#include "loopback_http.h"

#include <toolbox/data_handlers.h>
#include <toolbox/files.h>
#include <toolbox/interrupt_executor.h>
#include <toolbox/memory.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// A body whose byte i is i % 253.
std::string Pattern(std::size_t size) {
    // 253 is just below 256, so the pattern does not line up with power-of-two block sizes: data
    // shifted by 256 or 4096 bytes differs from what is expected. Byte 1000 is 1000 - 3 * 253 =
    // 241.
    std::string bytes(size, '\0');
    for (std::size_t index = 0; index < size; ++index)
        bytes[index] = static_cast<char>(index % 253);
    return bytes;
}

// The caller owns the returned handle and must dispose it.
Handle DataRef(const std::string& url) {
    Handle handle = nullptr;
    // The size counts the closing zero byte, so even the empty URL yields a handle of one byte.
    EXPECT_EQ(PtrToHand(url.c_str(), &handle, static_cast<Size>(url.size() + 1)), noErr);
    return handle;
}

// A request's completion: how often it ran and its result.
struct Completion {
    std::atomic<int> runs{0};
    // Starts at 1, which is not noErr, so a request that never completed cannot pass for a
    // success.
    std::atomic<OSErr> result{1};
    static void Done(Ptr, long refCon, OSErr error) {
        auto* completion = reinterpret_cast<Completion*>(refCon);
        // The result is stored before the count goes up. Await watches the count, so once it sees
        // a run the result is already there to read.
        completion->result = error;
        completion->runs.fetch_add(1);
    }
    // The pointer travels through the request as a long and Done casts it back, so this object
    // must stay in place until the request is over.
    long RefCon() { return reinterpret_cast<long>(this); }
};

// An open instance for a URL.
class Instance {
  public:
    // The order matters: the component is found from the reference, opened, given the reference
    // and only then opened for reading. EXPECT is used because gtest's ASSERT macros return from
    // the function and cannot stand in a constructor.
    explicit Instance(const std::string& url) : dataRef_(DataRef(url)) {
        Component component = GetDataHandler(dataRef_, URLDataHandlerSubType, kDataHCanRead);
        EXPECT_NE(component, nullptr) << url;
        EXPECT_EQ(OpenAComponent(component, &handler), noErr);
        EXPECT_EQ(DataHSetDataRef(handler, dataRef_), noErr);
        EXPECT_EQ(DataHOpenForRead(handler), noErr);
    }
    // Undoes the constructor in reverse; the data reference goes last, after the component that
    // was given it is closed.
    ~Instance() {
        EXPECT_EQ(DataHCloseForRead(handler), noErr);
        EXPECT_EQ(CloseComponent(handler), noErr);
        DisposeHandle(dataRef_);
    }

    // Gives the handler time until the completion ran (at most 10 s).
    bool Await(const Completion& completion) {
        // The limit turns a request that never completes into a failed test instead of a hang. It
        // is looked at only while the count is still 0, so a completion that has already run
        // counts even when it came late.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (completion.runs.load() == 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            DataHTask(handler);
            WaitForInterruptExecutorIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Reads count bytes at offset into a guarded buffer; the result, the bytes in data.
    OSErr Read(SInt64 offset, UInt32 count, std::string& data) {
        // The 16 extra bytes are the guard: with count 100, bytes 100 to 115 must still be '#'
        // afterwards.
        std::string buffer(count + 16, '#');
        Completion completion;
        const OSErr queued = static_cast<OSErr>(
            DataHReadAsync(handler, buffer.data(), count, &offset, &Completion::Done, completion.RefCon()));
        // A request refused at once has no completion to wait for, and data keeps what it held.
        if (queued != noErr) return queued;
        EXPECT_TRUE(Await(completion));
        EXPECT_EQ(buffer.substr(count), std::string(16, '#')) << "written past what was asked";
        // Copied after a failed read as well, so a test can see whether a failing request wrote
        // anything.
        data = buffer.substr(0, count);
        return completion.result;
    }

    DataHandler handler = nullptr;

  private:
    Handle dataRef_;
};

TEST(URLDataHandler, TakesOnlyTheFourSchemes) {
    const struct {
        const char* url;
        bool taken;
    } cases[] = {
        {"http://127.0.0.1/x", true},
        {"HTTPS://example.org/x", true},
        {"ftp://example.org/x", true},
        {"file:///tmp/x", true},
        {"gopher://example.org/", false},
        {"javascript:alert(1)", false},
        {"/tmp/sound.wav", false},
        {"", false},
        {"://nothing", false},
        {"data:audio/wav,abc", false},
    };
    // The list holds an upper-case scheme that must be taken, and a bare path, an empty string and
    // an empty scheme that must not. Asking for the 'ptr ' subtype must find nothing, whatever the
    // URL.
    for (const auto& c : cases) {
        Handle reference = DataRef(c.url);
        EXPECT_EQ(GetDataHandler(reference, URLDataHandlerSubType, kDataHCanRead) != nullptr, c.taken)
            << c.url;
        EXPECT_EQ(GetDataHandler(reference, MakeFourCharCode("ptr "), kDataHCanRead), nullptr) << c.url;
        DisposeHandle(reference);
    }
    EXPECT_EQ(GetDataHandler(nullptr, URLDataHandlerSubType, kDataHCanRead), nullptr);
}

TEST(URLDataHandler, AnswersTheSizeAsTheServerStatesIt) {
    loopback_http::Server server(Pattern(50000));
    {
        // The inner scope closes this instance before the server's behaviour changes, so the
        // second half starts with a fresh one.
        Instance instance(server.URL());
        EXPECT_EQ(CallComponentCanDo(instance.handler, kDataHGetFileSizeAsyncSelect), 1);
        EXPECT_EQ(CallComponentCanDo(instance.handler, 0x10), 0);
        SInt64 size = 0;
        Completion completion;
        ASSERT_EQ(DataHGetFileSizeAsync(instance.handler, &size, &Completion::Done, completion.RefCon()),
                  noErr);
        ASSERT_TRUE(instance.Await(completion));
        EXPECT_EQ(completion.result.load(), noErr);
        EXPECT_EQ(size, 50000);
        EXPECT_EQ(completion.runs.load(), 1);
        SInt64 blocking = 0;
        EXPECT_EQ(DataHGetFileSize64(instance.handler, &blocking), noErr);
        EXPECT_EQ(blocking, 50000);
    }
    server.omitLength = true;
    Instance instance(server.URL());
    // A value no size can have; it must still be there after the failure.
    SInt64 size = -5;
    EXPECT_EQ(DataHGetFileSize64(instance.handler, &size), dataHSizeUnknownErr);
    EXPECT_EQ(size, -5) << "nothing guessed";
}

TEST(URLDataHandler, ReadsRangesAndWritesNoMoreThanAsked) {
    const std::string body = Pattern(50000);
    loopback_http::Server server(body);
    Instance instance(server.URL());
    std::string data;
    ASSERT_EQ(instance.Read(1000, 100, data), noErr);
    EXPECT_EQ(data, body.substr(1000, 100));
    ASSERT_EQ(instance.Read(0, 50000, data), noErr);
    EXPECT_EQ(data, body);
    // Two reads make exactly two requests, so neither is preceded by a query for the size. The
    // range's last byte is inclusive: 1000 + 100 - 1 = 1099.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].range, "bytes=1000-1099");
    EXPECT_EQ(requests[1].range, "bytes=0-49999");

    // Only 10 of the 100 bytes exist from 49990 on, and a partial read counts as a failure.
    EXPECT_NE(instance.Read(49990, 100, data), noErr) << "a body shorter than asked";
    EXPECT_NE(instance.Read(60000, 10, data), noErr) << "a range past the end";
    // From here the server sends the whole body whatever was asked. Its first bytes belong to
    // offset 0, so a read at 1000 must fail rather than deliver them.
    server.ignoreRanges = true;
    EXPECT_EQ(instance.Read(1000, 100, data), dataHRangeIgnoredErr);
    ASSERT_EQ(instance.Read(0, 100, data), noErr) << "the whole body from 0 holds the range";
    EXPECT_EQ(data, body.substr(0, 100));
}

TEST(URLDataHandler, ErrorsOfTheServerAndRedirectsToFilesFail) {
    loopback_http::Server server(Pattern(1000));
    {
        Instance instance(server.URL("/missing"));
        std::string data;
        EXPECT_NE(instance.Read(0, 10, data), noErr);
    }
    server.redirectTo = "file:///etc/hostname";
    Instance instance(server.URL());
    std::string data;
    EXPECT_NE(instance.Read(0, 4, data), noErr);
    // This holds only if the request was accepted and failed through its completion; a refusal at
    // once would leave data empty.
    EXPECT_EQ(data, std::string(4, '#')) << "nothing of the local file";
}

TEST(URLDataHandler, ACancelledReadNeitherWritesNorCompletes) {
    loopback_http::Server server(Pattern(200000));
    // At this rate the body takes 2 s, while the 30 passes of 5 ms below need about 150 ms, so the
    // cancel comes in the middle of the transfer.
    server.bytesPerSecond = 100000;
    Instance instance(server.URL());
    std::string buffer(200000, '#');
    Completion completion;
    const SInt64 offset = 0;
    ASSERT_EQ(DataHReadAsync(instance.handler, buffer.data(), 200000, &offset, &Completion::Done,
                             completion.RefCon()),
              noErr);
    for (int pass = 0; pass < 30; ++pass) {
        DataHTask(instance.handler);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(DataHFinishData(instance.handler, nullptr, true), noErr);
    // Part of the body may already be in the buffer, so the later check compares with this copy
    // and not with the '#' fill.
    const std::string after = buffer;
    // Long enough for about 10000 more bytes at the server's rate, had the transfer gone on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    DataHTask(instance.handler);
    WaitForInterruptExecutorIdle();
    EXPECT_EQ(buffer, after) << "written after the cancel";
    EXPECT_EQ(completion.runs.load(), 0);
}

} // namespace
