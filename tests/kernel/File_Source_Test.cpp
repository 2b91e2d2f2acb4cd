// File sources and the pausable replay.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Scripted_Client.h"
#include "kernel/File_Byte_Server.h"
#include "kernel/Simulator_File_Server.h"
#include "support/Report_Capture.h"

namespace {

// A file with known bytes, removed at the end of the test.
class Temp_File {
  public:
    explicit Temp_File(const std::string& content) {
        char name[] = "/tmp/kernel_test_XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        path_ = name;
        EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        close(fd);
    }
    ~Temp_File() { std::remove(path_.c_str()); }
    const char* Path() const { return path_.c_str(); }

  private:
    std::string path_;
};

std::string Stream(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
    return s;
}

TEST(FileSource, DeliversTheWholeFileAcrossChunks) {
    const std::string content = Stream(200'000);  // a few 64 KiB chunks
    Temp_File file(content);
    File_Byte_Server source;
    Scripted_Client client({1, 2, 3, 7, 4096});
    source.Connect(&client);
    ASSERT_TRUE(source.Open(file.Path()));
    EXPECT_TRUE(source.Pump_Chunk());
    EXPECT_EQ(source.Bytes_Read(), File_Byte_Server::DEFAULT_CHUNK);
    EXPECT_FALSE(source.At_End());
    EXPECT_TRUE(source.Run());
    EXPECT_TRUE(source.At_End());
    EXPECT_EQ(source.Bytes_Read(), content.size());
    EXPECT_EQ(client.bytes, content.substr(0, client.bytes.size()));
    EXPECT_EQ(client.bytes.size() + source.Available(), content.size());
    EXPECT_FALSE(source.Pump_Chunk());
}

TEST(FileSource, AFileThatCannotBeOpenedIsReported) {
    Report_Capture reports;
    File_Byte_Server source;
    EXPECT_FALSE(source.Open("/nonexistent/recording.jps"));
    EXPECT_FALSE(source.Open(nullptr));
    EXPECT_FALSE(source.Pump_Chunk());
    EXPECT_FALSE(source.Run());
    EXPECT_EQ(reports.Count(), 2u) << reports.Dump();
}

TEST(Replay, AnswersToItsClassName) {
    Simulator_File_Server replay;
    File_Byte_Server file;
    EXPECT_STREQ(Simulator_File_Server::ClassName(), "Simulator_File_Server");
    EXPECT_STREQ(replay.GetName(), "Simulator_File_Server");
    EXPECT_TRUE(replay.IsInheritedFrom(Simulator_File_Server::ClassName()));
    EXPECT_TRUE(replay.IsInheritedFrom(File_Byte_Server::ClassName()));
    EXPECT_TRUE(replay.IsInheritedFrom(Byte_Server::ClassName()));
    EXPECT_TRUE(replay.IsInheritedFrom("Object"));
    EXPECT_FALSE(file.IsInheritedFrom(Simulator_File_Server::ClassName()));
}

TEST(Replay, DisabledDeliversNothingUntilEnabled) {
    const std::string content = Stream(100'000);
    Temp_File file(content);
    Simulator_File_Server replay;
    Scripted_Client client({10});
    replay.Connect(&client);
    ASSERT_TRUE(replay.Open(file.Path()));
    replay.Disable();
    EXPECT_FALSE(replay.Run());
    EXPECT_FALSE(replay.Pump_Chunk());
    EXPECT_EQ(replay.Bytes_Read(), 0u);
    EXPECT_TRUE(client.bytes.empty());
    replay.Enable();
    EXPECT_TRUE(replay.Run());
    EXPECT_EQ(client.bytes, content);
}

TEST(Replay, DisableFromInsideTheClientStopsAtOnce) {
    // As the time dispatch does: the client pauses the replay when a record reaches the
    // common time; not one more byte is handed over, also from the chunk already read.
    const std::string content = Stream(150'000);
    Temp_File file(content);
    Simulator_File_Server replay;
    struct Pausing_Client : Scripted_Client {
        Simulator_File_Server* replay = nullptr;
        size_t pause_every = 0;
        Pausing_Client() : Object("pauser"), Client_Server("pauser"), Scripted_Client({100}) {}
        bool Send(Byte_Server& server, CL_Mesg code) override {
            const bool ok = Scripted_Client::Send(server, code);
            if (code == CL_DATA && bytes.size() % pause_every == 0) replay->Disable();
            return ok;
        }
    } client;
    client.replay = &replay;
    client.pause_every = 50'000;
    replay.Connect(&client);
    ASSERT_TRUE(replay.Open(file.Path()));
    for (size_t pause = 1; pause <= 3; ++pause) {
        EXPECT_FALSE(replay.Run());
        EXPECT_EQ(client.bytes.size(), pause * 50'000);
        replay.Enable();
    }
    EXPECT_TRUE(replay.Run());
    EXPECT_EQ(client.bytes, content);
}

TEST(Replay, TheEndIsToldAlsoAfterAPauseAndTheBytesLeftAreRead) {
    // A client that waits for more than the file holds gives up at the end and reads what is
    // left a byte at a time; a pause that comes meanwhile holds the end back until it is lifted.
    const std::string content = Stream(10'000);
    Temp_File file(content);
    Simulator_File_Server replay;
    struct Waiting_Client : Byte_Client {
        Simulator_File_Server* replay = nullptr;
        unsigned want = 4096;
        int ends = 0;
        std::string bytes;
        Waiting_Client() : Object("waiter"), Client_Server("waiter"), Byte_Client("waiter") {}
        bool Send(Byte_Server& server, CL_Mesg code) override {
            if (code == CL_DEMAND) return server.Request(want);
            if (code == CL_END_OF_INPUT) {
                if (++ends == 1) replay->Disable();
                want = 1;
                return true;
            }
            std::string got(want, '\0');
            got.resize(server.GetNBytes(got.data(), want));
            bytes += got;
            return true;
        }
    } client;
    client.replay = &replay;
    replay.Connect(&client);
    ASSERT_TRUE(replay.Open(file.Path()));
    EXPECT_TRUE(replay.Run());  // the end of the file is reached
    EXPECT_EQ(client.ends, 1);
    EXPECT_EQ(client.bytes.size(), 8192u);  // held: the bytes left wait
    replay.Enable();
    EXPECT_FALSE(replay.Pump_Chunk());
    EXPECT_EQ(client.bytes, content);
    EXPECT_EQ(client.ends, 2);  // told once more when the pause was lifted, and then no more
    EXPECT_FALSE(replay.Pump_Chunk());
    EXPECT_EQ(client.ends, 2);
}

}  // namespace
