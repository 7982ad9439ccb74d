#include "viewer/ini_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
        m_path = (m_dir / "config.txt").string();
    }
    void TearDown() override {
        ::chmod(m_path.c_str(), 0644);
        std::filesystem::remove_all(m_dir);
    }

    void Write(const std::string& bytes) const {
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Read() const {
        std::ifstream in(m_path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The folder holds config.txt and nothing else (no temporary left).
    size_t FilesInFolder() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m_dir)) {
            ++n;
        }
        return n;
    }

    std::filesystem::path m_dir;
    std::string m_path;
};

TEST(IniLineTest, StripLineEndAndTrims) {
    struct StripCase {
        const char* in;
        const char* out;
    };
    for (const StripCase& c : {StripCase{"", ""},
                               {"\n", ""},
                               {"a\r\n", "a"},
                               {"a\n\r", "a"},
                               {"a\r\r\n", "a\r"},
                               {"a \n", "a "},
                               {"\r\n", ""},
                               {"a", "a"}}) {
        char buffer[16];
        std::strcpy(buffer, c.in);
        CIniFile::StripLineEnd(buffer);
        EXPECT_STREQ(buffer, c.out) << "input length " << std::strlen(c.in);
    }
    struct TrimCase {
        std::string in, left, right;
    };
    const TrimCase trims[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"a", "a", "a"},
        {" \t\n\v\f\ra \t ", "a \t ", " \t\n\v\f\ra \t"},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},  // bytes above 0x7F are never white space
        {"\ta\t", "a\t", "\ta\t"},
    };
    for (const TrimCase& c : trims) {
        EXPECT_EQ(CIniFile::TrimLeft(c.in), c.left);
        EXPECT_EQ(CIniFile::TrimRight(c.in), c.right);
    }
}

TEST_F(IniFileTest, LooksUpValuesAsTheFileHoldsThem) {
    struct Case {
        std::string file;
        std::string section, key, value;
    };
    const Case cases[] = {
        {"[server]\nserver_address=10.0.0.1\n", "server", "server_address", "10.0.0.1"},
        {"[server]\nserver_address=10.0.0.1\n", "Server", "server_address", ""},
        {"[server]\nserver_address=10.0.0.1\n", "server", "SERVER_ADDRESS", ""},
        {"[server]\r\nserver_address=10.0.0.1\r\n", "server", "server_address", "10.0.0.1"},
        {"[server]\nserver_address=10.0.0.1", "server", "server_address", "10.0.0.1"},
        {"[server]\nserver_port = 8000 \n", "server", "server_port", "8000 "},
        {"[s]\n  server_port=80\n", "s", "server_port", ""},
        {"[s]\n  server_port=80\n", "s", "  server_port", "80"},
        {"[s]\na=1\n", "s", "a", "1"},
        {"[s]\n =1\n", "s", "", "1"},
        {"[s]\n  =1\n", "s", "", "1"},
        {"[s]\nk\t=v\n", "s", "k\t", "v"},
        {"[s]\nk=\t\v\fv\t\n", "s", "k", "v\t"},
        {"[s]\nk=a=b\n", "s", "k", "a=b"},
        {"[s]\nk=\xA0v\n", "s", "k", "\xA0v"},
        {"[s]\nk=1\nk=2\n", "s", "k", "1"},
        {"x=1\n[s]\n", "", "x", ""},
        {"[ server ]\nk=v\n", " server ", "k", "v"},
        {"[server] \nk=v\n", "server] ", "k", "v"},
        {"[server]\n[]\nk=v\n", "", "k", ""},
        {"[server]\n[\nk=v\n", "", "k", ""},
        {"[server]\n[]\nk=v\n", "server", "k", ""},
        {"\xEF\xBB\xBF[server]\nk=v\n[lan0]\nset_ok=OK\n", "server", "k", ""},
        {"\xEF\xBB\xBF[server]\nk=v\n[lan0]\nset_ok=OK\n", "lan0", "set_ok", "OK"},
        {"[a]\nk=1\n[b]\nk=2\n[a]\nk=3\n", "a", "k", "1"},
        {"[s]\n  [t]\nk=v\n", "s", "k", "v"},  // an indented header is a comment line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file);
        CIniFile ini(m_path);
        ASSERT_TRUE(ini.Load());
        EXPECT_EQ(ini.GetValue(c.section, c.key), c.value);
    }
}

TEST_F(IniFileTest, RewritesWithTheNormalisationsOfARewrite) {
    struct Case {
        std::string file;
        std::string section, key, value;
        std::string rewritten;
        bool stable = true;  // a second rewrite leaves it as it is
    };
    const Case cases[] = {
        // The new key goes behind the blank line that ends its section.
        {"[server]\nserver_address=a\n\n[lan0]\nset_ok=OK\n", "server", "server_port", "80",
         "[server]\nserver_address=a\n\nserver_port=80\n[lan0]\nset_ok=OK\n"},
        {"[server]\nserver_port = 8000 \n", "lan0", "k", "v",
         "[server]\nserver_port=8000 \n[lan0]\nk=v\n"},
        // Key lines above the first header go; comment lines stay above it.
        {"x=1\n; note\n[s]\nk=1\n", "s", "k", "2", "; note\n[s]\nk=2\n"},
        // Duplicates: the last one changes.
        {"[s]\nk=1\nk=2\n", "s", "k", "3", "[s]\nk=1\nk=3\n"},
        // A section in several blocks grows at the end of its last block.
        {"[a]\nx=1\n[b]\ny=2\n[a]\nz=3\n", "a", "k", "v", "[a]\nx=1\n[b]\ny=2\n[a]\nz=3\nk=v\n"},
        {"[a]\nx=1\n", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n"},
        // Headers without lines below them go.
        {"[lan9]\n[lan0]\nset_ok=OK\n", "lan0", "set_ok", "OK", "[lan0]\nset_ok=OK\n"},
        // Indentation of comment and blank lines goes; a header gets its "]".
        {"[s]\n   \n\t; c\nk=v\n", "s", "k", "v", "[s]\n\n; c\nk=v\n"},
        {"[server] ;x\nk=v\n", "server] ;x", "k", "w", "[server] ;x]\nk=w\n"},
        {"  [lan0]\nk=v\n", "a", "b", "c", "[lan0]\n[a]\nb=c\n", false},
        // The reserved comment key, and the empty key.
        {"[s]\n##=x\n=v\n", "s", "", "w", "[s]\nx\n=w\n"},
        // Lines below "[]" belong to no section and follow the lines before.
        {"[a]\nx=1\n[]\nk=v\ntext\n", "a", "y", "2", "[a]\nx=1\ny=2\ntext\n"},
        {"[a]\nx=1\n[]\nk=v\ntext\n", "a", "x", "1", "[a]\nx=1\ntext\n"},
        {"[s]\r\nk=1\r\n\r\n", "s", "k", "2", "[s]\nk=2\n\n"},
        {"\xEF\xBB\xBF[server]\nk=v\n[lan0]\nset_ok=OK\n", "lan0", "set_ok", "OK",
         "\xEF\xBB\xBF[server]\n[lan0]\nset_ok=OK\n"},
        // Values go in untrimmed.
        {"", "s", " k ", " v ", "[s]\n k = v \n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file);
        CIniFile ini(m_path);
        ASSERT_TRUE(ini.Load());
        EXPECT_TRUE(ini.SetValue(c.section, c.key, c.value));
        EXPECT_EQ(Read(), c.rewritten);
        EXPECT_EQ(FilesInFolder(), 1u);

        if (!c.stable) {
            continue;
        }
        // A rewrite of a rewritten file changes nothing more.
        CIniFile again(m_path);
        ASSERT_TRUE(again.Load());
        ASSERT_TRUE(again.Save());
        EXPECT_EQ(Read(), c.rewritten);
    }
}

// A carriage return that ends a line's text is kept in its value by the
// reader (the line end takes one, the second test of the strip another);
// the rewrite must write it so that it reads back the same.
TEST_F(IniFileTest, TextEndingInCarriageReturnsSurvivesTheRewrite) {
    struct Case {
        std::string file;
        std::string key, value;
    };
    const Case cases[] = {
        {"[s]\nk=v\r\r\r\n", "k", "v\r"},
        {"[s]\nk=v\r\r\r\r\n", "k", "v\r\r"},
        {"[s]\nk=v\r\r\r\n\r\r\r\n", "k", "v\r"},  // a line of a lone CR follows
        {"[s]\nnote\r\r\r\nk=v\n", "##", "note\r"},
        {"[s]\nk=\r\r\r\n", "k", ""},  // white space behind "=" goes, as ever
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file));
        Write(c.file);
        CIniFile ini(m_path);
        ASSERT_TRUE(ini.Load());
        ASSERT_EQ(ini.GetValue("s", c.key), c.value);
        ASSERT_TRUE(ini.Save());
        const std::string rewritten = Read();
        CIniFile again(m_path);
        ASSERT_TRUE(again.Load());
        EXPECT_EQ(again.GetValue("s", c.key), c.value);
        ASSERT_TRUE(again.Save());
        EXPECT_EQ(Read(), rewritten);
    }
    // A written value of that kind reads back as written.
    Write("[s]\nk=1\n");
    CIniFile ini(m_path);
    ASSERT_TRUE(ini.Load());
    ini.SetValue("s", "k", "v\r");
    EXPECT_EQ(Read(), "[s]\nk=v\r\r\r\n");
    CIniFile again(m_path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetValue("s", "k"), "v\r");
}

TEST_F(IniFileTest, DuplicateKeysReadTheFirstAfterTheLastChanged) {
    Write("[server]\nserver_address=a\nserver_address=b\n");
    CIniFile ini(m_path);
    ASSERT_TRUE(ini.Load());
    ini.SetValue("server", "server_address", "c");
    CIniFile again(m_path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetValue("server", "server_address"), "a");
    EXPECT_EQ(Read(), "[server]\nserver_address=a\nserver_address=c\n");
}

TEST_F(IniFileTest, LongLinesArriveInChunksOf511Bytes) {
    struct Case {
        std::string line;
        std::vector<IniEntry> entries;
        std::string rewritten;
    };
    const std::string v508(508, 'a'), v509(509, 'a'), t507(507, 'b'), t89(89, 'b');
    const Case cases[] = {
        {"k=" + v508, {{"s", "k", v508}}, "[s]\nk=" + v508 + "\n"},
        {"k=" + v509, {{"s", "k", v509}, {"s", "##", ""}}, "[s]\nk=" + v509 + "\n\n"},
        {"key=" + t507 + t89,
         {{"s", "key", t507}, {"s", "##", t89}},
         "[s]\nkey=" + t507 + "\n" + t89 + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.size());
        for (const char* end : {"\n", "\r\n"}) {
            Write("[s]\n" + c.line + end);
            CIniFile ini(m_path);
            ASSERT_TRUE(ini.Load());
            ASSERT_EQ(ini.Entries().size(), c.entries.size());
            for (size_t i = 0; i < c.entries.size(); ++i) {
                EXPECT_EQ(ini.Entries()[i].strSection, c.entries[i].strSection);
                EXPECT_EQ(ini.Entries()[i].strKey, c.entries[i].strKey);
                EXPECT_EQ(ini.Entries()[i].strValue, c.entries[i].strValue);
            }
            ASSERT_TRUE(ini.Save());
            EXPECT_EQ(Read(), c.rewritten);
        }
    }
}

TEST_F(IniFileTest, EmptyAndMissingFiles) {
    Write("");
    {
        CIniFile ini(m_path);
        EXPECT_TRUE(ini.Load());
        EXPECT_TRUE(ini.Entries().empty());
        ASSERT_TRUE(ini.Save());
        EXPECT_EQ(Read(), "");
    }
    std::filesystem::remove(m_path);
    CIniFile ini(m_path);
    EXPECT_FALSE(ini.Load());
    EXPECT_TRUE(ini.SetValue("server", "server_port", "80"));
    EXPECT_EQ(Read(), "[server]\nserver_port=80\n");
    // A file in a folder that does not exist cannot be written.
    CIniFile nowhere((m_dir / "missing" / "config.txt").string());
    EXPECT_FALSE(nowhere.Save());
}

TEST_F(IniFileTest, AWriteProtectedFileIsNeitherReadNorWritten) {
    const std::string original = "[server]\nserver_port=80\n";
    Write(original);
    ASSERT_EQ(::chmod(m_path.c_str(), 0444), 0);
    CIniFile ini(m_path);
    EXPECT_FALSE(ini.Load());
    EXPECT_TRUE(ini.Entries().empty());
    EXPECT_TRUE(ini.SetValue("server", "server_port", "81"));
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(Read(), original);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(IniFileTest, ARewriteKeepsPermissionsAndLinks) {
    Write("[s]\nk=1\n");
    ASSERT_EQ(::chmod(m_path.c_str(), 0640), 0);
    {
        CIniFile ini(m_path);
        ASSERT_TRUE(ini.Load());
        ini.SetValue("s", "k", "2");
    }
    struct stat st {};
    ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    std::filesystem::path real = m_dir / "real.txt";
    std::filesystem::rename(m_path, real);
    std::filesystem::create_symlink(real, m_path);
    CIniFile ini(m_path);
    ASSERT_TRUE(ini.Load());
    ini.SetValue("s", "k", "3");
    EXPECT_TRUE(std::filesystem::is_symlink(m_path));
    EXPECT_EQ(Read(), "[s]\nk=3\n");
}

// A save that runs out of room (here: the file size limit) must leave the
// old file whole, where emptying it first would lose everything.
TEST_F(IniFileTest, AFailedSaveLeavesTheOldContent) {
    std::string original = "[s]\n";
    for (int i = 0; i < 40; ++i) {
        original += "key" + std::to_string(i) + "=" + std::string(20, 'v') + "\n";
    }
    Write(original);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CIniFile ini(m_path);
        if (!ini.Load()) {
            ::_exit(2);
        }
        ::_exit(ini.Save() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save claimed success, 2: the load failed";
    EXPECT_EQ(Read(), original);
    EXPECT_EQ(FilesInFolder(), 1u);
}

// A writable config.txt in a folder that takes no new files (an installed
// program's folder) is still saved: the rewrite then goes into the file
// itself. Run as an unprivileged user so the folder's rights count.
TEST_F(IniFileTest, AWritableFileInAClosedFolderIsSaved) {
    Write("[s]\nk=1\n");
    ASSERT_EQ(::chmod(m_path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(m_dir.c_str(), ::geteuid() == 0 ? 0755 : 0555), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        CIniFile ini(m_path);
        if (!ini.Load()) {
            ::_exit(2);
        }
        ini.SetValue("s", "k", "2");
        CIniFile again(m_path);
        if (!again.Load()) {
            ::_exit(2);
        }
        ::_exit(again.Save() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(m_dir.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save failed, 2: the load failed, 3: no user";
    EXPECT_EQ(Read(), "[s]\nk=2\n");
    EXPECT_EQ(FilesInFolder(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
}

}  // namespace
