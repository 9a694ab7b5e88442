// The path guard on a real directory tree with links inside, leading out, dangling and looping.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "CCPathGuard.h"

using cocos2d::CCPathGuard;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test gets its own fresh tree: root is the guarded directory, outside is its sibling that
// must stay untouched, and rootlink is a second way to reach root. The links below root use
// absolute targets.
class PathGuard : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/bm_pathguard_XXXXXX";
        // mkdtemp replaces the X characters in place, so the template has to be a writable array.
        // A fatal failure here keeps the test body from running.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_base = tmpl;
        m_root = m_base + "/root";
        m_outside = m_base + "/outside";
        fs::create_directories(m_root + "/dir");
        fs::create_directories(m_outside);
        std::ofstream(m_root + "/dir/file") << "inside";
        std::ofstream(m_outside + "/secret") << "secret";
        fs::create_directory_symlink(m_root + "/dir", m_root + "/in");
        fs::create_directory_symlink(m_outside, m_root + "/out");
        // Creating a link does not check its target, so both dangling links can be made although
        // neither "none" exists.
        fs::create_symlink(m_outside + "/none", m_root + "/dangle");
        fs::create_symlink(m_root + "/none", m_root + "/dangle_in");
        // This link names itself, so following it never reaches a file.
        fs::create_symlink(m_root + "/loop", m_root + "/loop");
        fs::create_symlink(m_outside + "/secret", m_root + "/fileout");
        fs::create_symlink(m_root + "/dir/file", m_root + "/alias");
        fs::create_directory_symlink(m_root, m_base + "/rootlink");
    }
    void TearDown() override {
        std::error_code ec;
        // remove_all deletes links without following them, and the error_code overload reports
        // failure without throwing out of the teardown.
        fs::remove_all(m_base, ec);
    }
    std::string m_base, m_root, m_outside;
};

TEST_F(PathGuard, JoinAcceptsOnlyNamesThatStayInside) {
    struct Case {
        std::string name;
        bool accepted;
    } cases[] = {
        {"a.png", true},
        {"dir/file", true},
        {"dir/new/deeper.bin", true},
        {"in/new.bin", true},  // a link that stays inside
        {"./dir//file", true},
        {"a..b/..c", true},  // ".." inside a longer part is an ordinary name
        {"", false},
        {"/etc/passwd", false},
        {"../outside/secret", false},
        {"dir/../../outside/secret", false},
        {"dir/..", false},
        {"in/../x", false},  // through a link ".." would be the target's parent
        {"out/secret", false},
        {"out", false},
        {"dangle", false},     // a dangling link, whatever it points at
        {"dangle_in", false},  // also one aimed inside: opening it creates its target
        {"loop", false},
        {"fileout", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        // The marker text shows that a refused name leaves the output string alone. An accepted
        // name comes back as root, a slash and the name exactly as given: "./dir//file" is not
        // tidied and "in/new.bin" is not resolved to "dir/new.bin".
        std::string out = "unchanged";
        EXPECT_EQ(CCPathGuard::join(m_root, c.name, &out), c.accepted) << c.name;
        EXPECT_EQ(out, c.accepted ? m_root + "/" + c.name : "unchanged") << c.name;
    }
}

TEST_F(PathGuard, IsInsideComparesWholePartsAndResolvesTheRoot) {
    EXPECT_TRUE(CCPathGuard::isInside(m_root, m_root));
    EXPECT_TRUE(CCPathGuard::isInside(m_root + "/", m_root + "/dir/file"));
    // The path here ends in "/rootx/file". It starts with the same characters as the root, but its
    // part "rootx" differs from "root", so a plain string prefix test would wrongly accept it.
    EXPECT_FALSE(CCPathGuard::isInside(m_root, m_root + "x/file")) << "a sibling sharing a prefix";
    EXPECT_FALSE(CCPathGuard::isInside(m_root, m_base));
    EXPECT_FALSE(CCPathGuard::isInside(m_root, "relative/name"));
    // The directory itself may be reached through a link.
    EXPECT_TRUE(CCPathGuard::isInside(m_base + "/rootlink", m_base + "/rootlink/dir/file"));
    EXPECT_FALSE(CCPathGuard::isInside(m_base + "/rootlink", m_root + "/dir/file"))
        << "a path must also be spelled below the directory";
    // Being spelled below the directory is not enough either: "out" resolves to a folder outside
    // the root.
    EXPECT_FALSE(CCPathGuard::isInside(m_base + "/rootlink", m_base + "/rootlink/out/secret"));

    // The link "in" is replaced by its target, while the parts that do not exist yet are kept as
    // the tail. The expected value uses the canonical root because the temporary directory may
    // itself be reached through a link.
    EXPECT_EQ(CCPathGuard::resolve(m_root + "/in/not/yet"),
              fs::canonical(m_root).string() + "/dir/not/yet");
    EXPECT_EQ(CCPathGuard::resolve(m_root + "/dangle"), "");
}

TEST_F(PathGuard, OpenForWriteRefusesLinksAndWhatIsNoFile) {
    struct Case {
        const char* name;
        int expectedErrno;
    } refused[] = {
        {"fileout", EXDEV},  // a link to a file outside
        {"dangle", EXDEV},   // would create the outside target
        {"out/new.bin", EXDEV},
        {"alias", ELOOP},  // a link at the last part is never followed, even one inside
        {"dir", EISDIR},
        {"missing/dir/x.bin", ENOENT},
    };
    for (const Case& c : refused) {
        // Cleared so that a value left by an earlier case cannot pass for this one.
        errno = 0;
        int fd =
            CCPathGuard::openForWrite(m_root, m_root + "/" + c.name, O_WRONLY | O_CREAT | O_APPEND);
        EXPECT_EQ(fd, -1) << c.name;
        EXPECT_EQ(errno, c.expectedErrno) << c.name;
        if (fd >= 0)
            close(fd);
    }
    // A refusal must also have no side effects: an open that followed "dangle" would have created
    // "none", and one that followed "out" would have created "new.bin".
    EXPECT_EQ(readAll(m_outside + "/secret"), "secret");
    EXPECT_FALSE(fs::exists(m_outside + "/none"));
    EXPECT_FALSE(fs::exists(m_outside + "/new.bin"));
    EXPECT_EQ(readAll(m_root + "/dir/file"), "inside");
}

TEST_F(PathGuard, StreamModesAppendTruncateAndCreate) {
    std::string path = m_root + "/in/stream.bin";  // through the inside link
    // The first pass creates the file and the second appends to it, so "ab" written twice gives
    // "abab". A mode that truncated would leave a single "ab".
    for (const char* mode : {"ab+", "ab"}) {
        FILE* fp = CCPathGuard::fopenForWrite(m_root, path, mode);
        ASSERT_NE(fp, nullptr) << mode;
        fputs("ab", fp);
        fclose(fp);
    }
    EXPECT_EQ(readAll(m_root + "/dir/stream.bin"), "abab");

    FILE* fp = CCPathGuard::fopenForWrite(m_root, path, "wb");
    ASSERT_NE(fp, nullptr);
    fputs("c", fp);
    fclose(fp);
    EXPECT_EQ(readAll(m_root + "/dir/stream.bin"), "c");

    errno = 0;
    EXPECT_EQ(CCPathGuard::fopenForWrite(m_root, path, "r"), nullptr) << "not a write mode";
    EXPECT_EQ(errno, EINVAL);
    // Truncation never reaches a file the guard refuses.
    EXPECT_EQ(CCPathGuard::fopenForWrite(m_root, m_root + "/fileout", "wb"), nullptr);
    EXPECT_EQ(readAll(m_outside + "/secret"), "secret");
}

// A held directory opens each folder part by part without following links: every link below
// the root is refused, inside or out, and nothing outside is touched.
TEST_F(PathGuard, HeldDirectoryRefusesEveryLinkAndEveryNameThatIsNotPlain) {
    CCPathGuard::Directory dir(m_root);
    ASSERT_TRUE(dir.isOpen());
    // Refusing a linked folder may be reported either as a link that is not followed or as
    // something that is not a directory, so both values are accepted.
    const std::set<int> linkOrFile = {ELOOP, ENOTDIR};
    struct Case {
        std::string name;
        std::set<int> expectedErrno;
    } refused[] = {
        {"", {EXDEV}},
        {".", {EXDEV}},
        {"/etc/passwd", {EXDEV}},
        {"../outside/x", {EXDEV}},
        {"dir/../../outside/x", {EXDEV}},
        {std::string("a\0b", 3), {EXDEV}},
        {"out/new.bin", linkOrFile},  // a linked folder leading outside
        {"in/new.bin", linkOrFile},   // one that stays inside is refused as well
        {"fileout", {ELOOP}},
        {"alias", {ELOOP}},
        {"dangle", {ELOOP}},
        {"loop", {ELOOP}},
        {"dir/file/x", {ENOTDIR}},
        {"dir", {EISDIR}},
        {"dir/", {EISDIR}},
        {"missing/x.bin", {ENOENT}},  // no parent folder is made
    };
    for (const Case& c : refused) {
        errno = 0;
        // O_TRUNC makes a wrong open visible: a refused name that was opened after all would empty
        // its target, which the content checks after the loop would notice.
        int fd = dir.openForWrite(c.name, O_WRONLY | O_CREAT | O_TRUNC);
        EXPECT_EQ(fd, -1) << c.name;
        EXPECT_EQ(c.expectedErrno.count(errno), 1u) << c.name << ": " << strerror(errno);
        if (fd >= 0)
            close(fd);
    }
    // These cover a linked folder with and without a trailing slash, a plain file, a missing
    // parent and a step upwards. Only failure with some errno is required, not a particular value.
    for (const char* name : {"out/", "in", "dir/file", "missing/deeper/", "../x/"}) {
        errno = 0;
        EXPECT_FALSE(dir.makeDirectory(name, 0777)) << name;
        EXPECT_NE(errno, 0) << name;
    }
    EXPECT_EQ(readAll(m_outside + "/secret"), "secret");
    // The one entry is "secret", so nothing was created outside under whatever name.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_outside), fs::directory_iterator()), 1);
    EXPECT_EQ(readAll(m_root + "/dir/file"), "inside");
    EXPECT_FALSE(fs::exists(m_root + "/missing"));

    // A root that does not exist leaves the object closed, and both operations then fail.
    CCPathGuard::Directory missing(m_base + "/none");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.openForWrite("x", O_WRONLY | O_CREAT), -1);
    EXPECT_FALSE(missing.makeDirectory("x/", 0777));
}

TEST_F(PathGuard, HeldDirectoryWritesFoldersAndFilesBelowARootReachedThroughALink) {
    // With mask 022 a plain mkdir asking for 0777 would yield 0755, so finding all permissions
    // below proves that the mask had no effect. The mask belongs to the whole process, hence the
    // saved value.
    mode_t savedMask = umask(022);
    // Fixes the starting mode whatever mask was in force during setup. The later request for 0777
    // on this folder must not add write permission for others.
    fs::permissions(m_root + "/dir", fs::perms(0755));
    {
        // A link is followed for the root itself, unlike the links below it.
        CCPathGuard::Directory dir(m_base + "/rootlink");
        ASSERT_TRUE(dir.isOpen());
        ASSERT_TRUE(dir.makeDirectory("made/", 0777));
        ASSERT_TRUE(dir.makeDirectory("made/deeper", 0777));
        ASSERT_TRUE(dir.makeDirectory("./made//deeper/", 0777)) << "an existing folder is fine";
        ASSERT_TRUE(dir.makeDirectory("dir/", 0777));
        ASSERT_TRUE(dir.makeDirectory("./", 0777)) << "the root itself";
        EXPECT_EQ(fs::status(m_root + "/made/deeper").permissions(), fs::perms::all)
            << "the mode as asked, whatever the file-creation mask";
        EXPECT_EQ(fs::status(m_root + "/dir").permissions() & fs::perms::others_write,
                  fs::perms::none)
            << "an existing folder is left as it is";

        int fd = dir.openForWrite("made/deeper/a.bin", O_WRONLY | O_CREAT | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "new", 3), 3);
        close(fd);
        fd = dir.openForWrite("dir//file", O_WRONLY | O_CREAT | O_TRUNC);
        ASSERT_GE(fd, 0) << "an existing file is truncated";
        ASSERT_EQ(write(fd, "x", 1), 1);
        close(fd);
        // Without O_TRUNC the earlier "new" stays, and appending "er" makes "newer".
        fd = dir.openForWrite("made/deeper/a.bin", O_WRONLY | O_CREAT | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "er", 2), 2);
        close(fd);
    }
    umask(savedMask);
    EXPECT_EQ(readAll(m_root + "/made/deeper/a.bin"), "newer");
    EXPECT_EQ(readAll(m_root + "/dir/file"), "x");
}

// Far more folders than the held directory keeps open: each still receives its file, and no
// descriptor outlives the directory.
TEST_F(PathGuard, HeldDirectoryServesManyFoldersWithinItsDescriptorBound) {
    // Listing the descriptors takes one itself, but each count includes it, so comparisons between
    // counts still hold.
    auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    auto before = openDescriptors();
    {
        CCPathGuard::Directory dir(m_root);
        for (int i = 0; i < 300; ++i) {
            // 150 and 7 share no factor, so the 300 rounds give 300 different pairs. The last
            // round, 299, leaves remainders 149 and 5, which is the "f149/g5/n299" checked at the
            // end.
            std::string folder = "f" + std::to_string(i % 150) + "/g" + std::to_string(i % 7);
            // The outer folder comes first because a missing parent is not created. From round 150
            // on it already exists, which counts as success.
            ASSERT_TRUE(dir.makeDirectory("f" + std::to_string(i % 150), 0755) &&
                        dir.makeDirectory(folder, 0755))
                << folder << ": " << strerror(errno);
            int fd = dir.openForWrite(folder + "/n" + std::to_string(i), O_WRONLY | O_CREAT);
            ASSERT_GE(fd, 0) << folder;
            close(fd);
            // The rounds use 450 folders in all, 150 outer and 300 inner, so keeping one
            // descriptor for each would pass this limit.
            EXPECT_LT(openDescriptors(), before + 200) << "folders are not held without bound";
        }
    }
    // The held directory has gone out of scope here, so the count must be back to exactly where it
    // began.
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_TRUE(fs::exists(m_root + "/f149/g5/n299"));
    EXPECT_TRUE(fs::exists(m_root + "/f0/g0/n0"));
}

}  // namespace
