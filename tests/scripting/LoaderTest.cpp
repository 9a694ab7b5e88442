// Encrypted script loading on real files: the module searcher (names, package.path, the
// engine's search paths, ".luac" first), the signed format through luaLoadBuffer, the entry
// script (never decrypted) and the image decryptor.
#include <gmock/gmock.h>

#include <cstdlib>

#include "CCCipher.h"
#include "BrightmoorConfig.h"
#include "CCFileUtils.h"
#include "ResourceDecryptor.h"
#include "ScriptTestSupport.h"
#include "TempDir.h"

using ::testing::HasSubstr;
using namespace cocos2d;

namespace {

// SetUp passes the lengths of these two strings as the literals 10 and 4, and encrypted repeats
// the 4, so a change here must be carried there.
const char* kKey = "tavo738291";
const char* kSign = "vrek";

// Builds the bytes of a signed script file. The default key is the one SetUp gives the stack; with
// another key the file still carries the expected signature but does not decrypt. The result may
// contain zero bytes, so it has to be handled by size.
std::string encrypted(const std::string& plain, const std::string& key = kKey) {
    std::vector<unsigned char> out;
    ccEncryptToSignedFile(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                          reinterpret_cast<const unsigned char*>(key.data()), key.size(),
                          reinterpret_cast<const unsigned char*>(kSign), 4, out);
    return std::string(out.begin(), out.end());
}

}  // namespace

// The file utilities are a shared singleton, so the fixture saves their root and search paths,
// points them at two folders of its own and puts them back afterwards. Tests write modules into
// those folders and load them with require.
class LoaderTest : public LuaEngineTest {
protected:
    void SetUp() override {
        // The base SetUp comes first because it provides the stack and Lua state used below.
        LuaEngineTest::SetUp();
        CCFileUtils* fu = CCFileUtils::sharedFileUtils();
        savedRoot = fu->getDefaultResourceRootPath();
        savedPaths = fu->getSearchPaths();
        bundle = dir.path() + "/bundle";
        data = dir.path() + "/data";
        // The placeholder files make both folders exist before they are used as resource root and
        // search path.
        dir.write("bundle/.keep", "");
        dir.write("data/.keep", "");
        fu->setDefaultResourceRootPath(bundle + "/");
        // The order matters to the tests: data is searched before bundle, so a file in data hides
        // one of the same name in bundle.
        fu->setSearchPaths({data, bundle});
        // Resolved paths are cached by name, and an entry left from an earlier test would point
        // into that test's folder.
        fu->purgeCachedEntries();
        stack->setCipherKeyAndSign(kKey, 10, kSign, 4);
        // Only the engine's search paths unless a test sets package.path itself.
        ASSERT_EQ(run("package.path = ''"), "");
    }
    void TearDown() override {
        CCFileUtils* fu = CCFileUtils::sharedFileUtils();
        fu->setDefaultResourceRootPath(savedRoot);
        fu->setSearchPaths(savedPaths);
        // Paths resolved into this test's folder must not be found by whatever runs next in the
        // process.
        fu->purgeCachedEntries();
        LuaEngineTest::TearDown();
    }

    TempDir dir;
    std::string bundle, data, savedRoot;
    std::vector<std::string> savedPaths;
};

TEST_F(LoaderTest, SearcherSitsAtPositionTwoOfTheLoaders) {
    // Lua brings four loaders of its own, so inserting one makes five. A replaced entry would
    // leave the count at four.
    EXPECT_EQ(eval("return package.loaders[2] ~= nil and #package.loaders"), "5");
    lua_settop(L, 0);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 2);
    // The count alone does not show which function was inserted, so the C function pointer in slot
    // 2 is compared as well.
    EXPECT_EQ(lua_tocfunction(L, -1), &scriptModuleLoader);
}

TEST_F(LoaderTest, PlainAndEncryptedModulesMix) {
    dir.write("data/plainmod.lua", "return 'plain'");
    // Both files end in .lua, so it is the signature at the start of the content, not the name,
    // that selects decryption.
    dir.write("data/secretmod.lua", encrypted("return 'secret'"));
    EXPECT_EQ(eval("return require 'plainmod'"), "plain");
    EXPECT_EQ(eval("return require 'secretmod'"), "secret");
}

TEST_F(LoaderTest, ModuleNamesAreNormalised) {
    dir.write("bundle/a/b.lua", "n = (n or 0) + 1; return n");
    // package.loaded is keyed by the name exactly as written, so each spelling is a module of its
    // own to require. The file therefore runs once per spelling and n ends at 3.
    for (const char* name : {"a.b", "a.b.lua", "a/b"}) {
        ASSERT_EQ(
            run(std::string("package.loaded['") + name + "'] = nil; r = require '" + name + "'"),
            "")
            << name;
        EXPECT_EQ(eval("return r"), eval("return n")) << name;
    }
    EXPECT_EQ(number("return n"), 3);
    // Anything from the last ".luac" on is cut: x.luacfg.y looks for x.luac, then x.lua.
    dir.write("bundle/x.lua", "return 'x'");
    EXPECT_EQ(eval("return require 'x.luacfg.y'"), "x");
    // The .luac here holds source text: the extension affects the lookup order, while Lua tells
    // source from bytecode by the content.
    dir.write("bundle/y.luac", "return 'y compiled'");
    EXPECT_EQ(eval("return require 'y.luac'"), "y compiled");
}

TEST_F(LoaderTest, LuacIsPreferredInOnePlaceAndAcrossSearchPaths) {
    dir.write("data/same.lua", "return 'lua'");
    dir.write("data/same.luac", "return 'luac'");
    EXPECT_EQ(eval("return require 'same'"), "luac");
    // data comes before bundle in the search paths, yet the bundle's .luac wins.
    dir.write("data/spread.lua", "return 'data lua'");
    // The lookup goes through all search paths for the .luac before it tries any .lua.
    dir.write("bundle/spread.luac", encrypted("return 'bundle luac'"));
    EXPECT_EQ(eval("return require 'spread'"), "bundle luac");
    // Without a .luac anywhere, the first search path's .lua wins.
    dir.write("data/first.lua", "return 'data'");
    dir.write("bundle/first.lua", "return 'bundle'");
    EXPECT_EQ(eval("return require 'first'"), "data");
}

TEST_F(LoaderTest, PackagePathEntriesAreTriedFirst) {
    // The pp folder is outside the search paths, so this copy can be reached through package.path
    // alone.
    dir.write("pp/ppmod.lua", "return 'from package.path'");
    dir.write("data/ppmod.lua", "return 'from search paths'");
    ASSERT_EQ(run("package.path = './nowhere/?.lua;" + dir.path() + "/pp/?.lua'"), "");
    EXPECT_EQ(eval("return require 'ppmod'"), "from package.path");
    // A relative entry ("./" dropped) is looked up in the bundle.
    dir.write("bundle/rel/relmod.lua", "return 'relative entry'");
    ASSERT_EQ(run("package.path = './rel/?.lua'"), "");
    EXPECT_EQ(eval("return require 'relmod'"), "relative entry");
    // An empty entry is the prefix "": the bundle, at that entry's place in the order.
    dir.write("bundle/emptymod.lua", "return 'empty entry'");
    dir.write("pp/emptymod.lua", "return 'later entry'");
    // PP stands for the pp entry, whose real path is known only at run time. With ";PP" the empty
    // entry comes first and the bundle's copy wins; with "PP;;" the pp copy is found before the
    // empty entries; an empty path counts as one empty entry.
    for (const char* path : {";PP", "PP;;", ""}) {
        std::string value = path;
        if (value.find("PP") != std::string::npos)
            value.replace(value.find("PP"), 2, dir.path() + "/pp/?.lua");
        // The module must be forgotten on each pass, or require would return the value cached from
        // the previous path.
        ASSERT_EQ(run("package.loaded.emptymod = nil; package.path = '" + value + "'"), "");
        EXPECT_EQ(eval("return require 'emptymod'"),
                  value[0] == ';' || value.empty() ? "empty entry" : "later entry")
            << path;
    }
}

TEST_F(LoaderTest, AModuleThatDoesNotDecryptLoadsAsAnEmptyChunk) {
    // The signature matches, so decryption is tried and gives nothing usable. The empty chunk
    // returns no value, for which require yields true, and the global stays nil because the
    // module's code did not run.
    dir.write("data/wrongkey.lua", encrypted("defined = true; return 1", "another key"));
    EXPECT_EQ(eval("return require 'wrongkey'"), "true");
    EXPECT_EQ(eval("return defined"), "nil");
    // The signature with no data behind it.
    dir.write("data/onlysign.lua", "vrek");
    EXPECT_EQ(eval("return require 'onlysign'"), "true");
    // Four bytes follow the signature, which is too little to decrypt, and the result is again an
    // empty chunk.
    dir.write("data/oneword.lua", std::string("vrek") + "\x01\x02\x03\x04");
    EXPECT_EQ(eval("return require 'oneword'"), "true");
    // Shorter than the signature: used as it is.
    dir.write("data/short.lua", "vre");
    // Taken as source, "vre" is a lone name and not a valid statement, so the module fails to
    // compile.
    EXPECT_THAT(run("require 'short'"), HasSubstr("module 'short' not found:"));
}

TEST_F(LoaderTest, CompileErrorsAndMissingModulesRaiseRequiresMessage) {
    dir.write("data/broken.lua", "return )");
    std::string err = run("require 'broken'");
    // A file that exists but does not compile is reported under the same heading as a missing one;
    // the file name in the text tells them apart.
    EXPECT_THAT(err, HasSubstr("module 'broken' not found:"));
    EXPECT_THAT(err, HasSubstr("broken.lua"));
    EXPECT_THAT(run("require 'nosuchmodule'"), HasSubstr("module 'nosuchmodule' not found:"));
    // require rejects the argument itself, before any loader is called.
    EXPECT_THAT(run("require(nil)"), HasSubstr("bad argument #1"));
}

TEST_F(LoaderTest, PrecompiledModulesLoadPlainAndEncrypted) {
    // The source stays in src, outside the search paths, so the require below can be satisfied
    // only by the compiled file.
    std::string src = dir.write("src/compiled.lua", "return 'precompiled ' .. (1 + 1)");
    std::string out = dir.file("data/compiled.luac");
    std::string cmd = std::string(BM_LUAC) + " -o '" + out + "' '" + src + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(eval("return require 'compiled'"), "precompiled 2");

    std::ifstream in(out, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytecode((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Confirms that the compiler wrote a binary chunk, so that the encrypted case really tests
    // bytecode.
    ASSERT_EQ(bytecode.compare(0, 4, "\x1bLua"), 0);
    dir.write("data/compiledsecret.luac", encrypted(bytecode));
    EXPECT_EQ(eval("return require 'compiledsecret'"), "precompiled 2");
}

TEST_F(LoaderTest, CipherCanBeReplacedAndDisabled) {
    dir.write("data/k1.lua", encrypted("return 'one'", "first"));
    // Replaces the key from SetUp; 5 is the length of "first".
    stack->setCipherKeyAndSign("first", 5, kSign, 4);
    EXPECT_EQ(eval("return require 'k1'"), "one");
    // A null key turns the cipher off even though a signature is still passed.
    stack->setCipherKeyAndSign(nullptr, 0, kSign, 4);
    EXPECT_FALSE(stack->isCipherEnabled());
    dir.write("data/k2.lua", encrypted("return 'two'", "first"));
    // Disabled: the signed bytes are compiled as they are (and fail to compile).
    EXPECT_THAT(run("require 'k2'"), HasSubstr("module 'k2' not found:"));
}

TEST_F(LoaderTest, EntryScriptIsResolvedRunAndNeverDecrypted) {
    dir.write("bundle/main.lua", "entry_ran = 'yes'");
    EXPECT_EQ(engine->executeScriptFile("main.lua"), 0);
    EXPECT_EQ(eval("return entry_ran"), "yes");
    EXPECT_EQ(lua_gettop(L), 1);

    // This copy now precedes the bundle's in the search order. Its signed bytes are not valid Lua,
    // so the run fails and entry_ran keeps the value of the first run.
    dir.write("data/main.lua", encrypted("entry_ran = 'decrypted'"));
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();  // resolved paths are cached
    EXPECT_NE(engine->executeScriptFile("main.lua"), 0);   // found first, read as plain Lua
    EXPECT_EQ(eval("return entry_ran"), "yes");

    dir.write("data/main.lua", "error('boom')");
    EXPECT_NE(engine->executeScriptFile("main.lua"), 0);
    // The "yes" that eval left on the stack is gone too: a failed run leaves the stack empty.
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_NE(engine->executeScriptFile("missing.lua"), 0);
    // The call counter must be back at zero even after runs that ended in an error.
    EXPECT_EQ(stack->getCallFromLua(), 0);
}

TEST_F(LoaderTest, BundledGameRunsFromItsEncryptedCopy) {
    std::string game = std::string(BM_BINARY_DIR) + "/game-encrypted";
    std::string title = game + "/scripts_release/app/title.lua";
    std::ifstream in(title, std::ios::binary);
    ASSERT_TRUE(in.good()) << title;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Checks that the file on disk is signed, so the require below cannot pass by loading a plain
    // copy.
    EXPECT_EQ(bytes.compare(0, 4, "vrek"), 0);
    CCFileUtils::sharedFileUtils()->setSearchPaths({game + "/scripts_release"});
    stack->setCipherKeyAndSign(BM_SCRIPT_KEY, static_cast<int>(strlen(BM_SCRIPT_KEY)),
                               BM_SCRIPT_SIGN, static_cast<int>(strlen(BM_SCRIPT_SIGN)));
    EXPECT_EQ(eval("return type(require 'app.title')"), "table");
}

TEST_F(LoaderTest, ResourceDecryptorReturnsPlainFilesAsTheyAreAndDecryptsSignedOnes) {
    ResourceDecryptor* rd = ResourceDecryptor::sharedDecryptor();
    std::string plainPath = dir.write("data/plain.png", "\x89PNG plain");
    std::vector<unsigned char> signedFile;
    // The length 11 counts the \x89 byte, "PNG", the space and "secret". The key has 5 bytes and
    // the signature 8.
    ccEncryptToSignedFile(reinterpret_cast<const unsigned char*>("\x89PNG secret"), 11,
                          reinterpret_cast<const unsigned char*>("QMBRO"), 5,
                          reinterpret_cast<const unsigned char*>("vrek-img"), 8, signedFile);
    std::string signedPath = dir.write("data/signed.png", signedFile);
    // Six bytes cannot hold the 8-byte signature, so the file counts as plain.
    std::string shortPath = dir.write("data/short.png", "vrek-i");
    // Signed, but the 12 bytes behind the signature are not valid encrypted data. This must give
    // null and size 0 instead of garbage.
    std::string badPath = dir.write("data/bad.png", std::string("vrek-img") + std::string(12, 'x'));

    // The caller owns the returned buffer and releases it with free. The "<null>" text keeps a
    // failed read distinct from an empty file.
    auto read = [&](const std::string& p, unsigned long* size) {
        unsigned char* b = rd->getFileData(p.c_str(), "rb", size);
        std::string s = b ? std::string(reinterpret_cast<char*>(b), *size) : "<null>";
        std::free(b);
        return s;
    };
    unsigned long size = 0;
    // The decryptor is shared, so the test sets the disabled state explicitly; signed files then
    // come back byte for byte.
    rd->setCipherKeyAndSign(nullptr, 0, nullptr, 0);
    EXPECT_EQ(read(signedPath, &size), std::string(signedFile.begin(), signedFile.end()));
    rd->setCipherKeyAndSign("QMBRO", 5, "vrek-img", 8);
    EXPECT_EQ(read(plainPath, &size), "\x89PNG plain");
    EXPECT_EQ(read(signedPath, &size), "\x89PNG secret");
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(read(shortPath, &size), "vrek-i");
    EXPECT_EQ(read(badPath, &size), "<null>");
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(read(dir.file("data/none.png"), &size), "<null>");
    // Leaves the shared decryptor without a key, so later tests do not inherit this one.
    rd->setCipherKeyAndSign(nullptr, 0, nullptr, 0);
}

TEST_F(LoaderTest, AScriptThatDroppedThePackageTableStillFindsModulesInTheSearchPaths) {
    dir.write("data/nopackage.lua", "return 'found'");
    // pcall turns a failed require into a value, so the package table is restored on either
    // outcome. require still reaches its loaders without the global, and the searcher has to
    // manage with no package.path to read.
    EXPECT_EQ(eval("local saved = package; package = nil; local ok, r = pcall(require, "
                   "'nopackage'); package = saved; return ok and r or ('failed: ' .. r)"),
              "found");
}
