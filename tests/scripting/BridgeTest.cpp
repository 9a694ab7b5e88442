// Native code calling script handlers: the one calling convention, result conversion, the
// message handler, engine assertions inside handlers, the engine's events and the file bridge.
#include <gmock/gmock.h>

#include "CCArray.h"
#include "CCBool.h"
#include "CCCipher.h"
#include "CCDouble.h"
#include "CCLuaValue.h"
#include "CCNode.h"
#include "CCString.h"
#include "CtoLuaManager.h"
#include "ScriptTestSupport.h"
#include "TempDir.h"
#include "tolua_fix.h"

using ::testing::HasSubstr;
using namespace cocos2d;

// Turns Lua source into handler ids and calls them as native code does: arguments are pushed
// first, then the call names the id and the number of arguments. The tests also check that a call
// leaves the Lua stack empty, since a leftover value would shift what the next call sees.
class BridgeTest : public LuaEngineTest {
protected:
    // Stores the function the chunk returns and gives its handler id.
    int handler(const std::string& functionChunk) {
        // run gives an empty string on success and the error text otherwise. The function it
        // returns must land at index 1, so the stack has to be empty beforehand.
        EXPECT_EQ(run("return " + functionChunk), "");
        int id = toluafix_ref_function(L, 1, 0);
        // This empties the whole stack, so a test must create its handler before it pushes
        // arguments.
        lua_settop(L, 0);
        return id;
    }
    int call(int id, int argument) {
        stack->clean();
        stack->pushInt(argument);
        int ret = stack->executeFunctionByHandler(id, 1);
        // Checked before clean(), which would hide a value left behind. It holds for failing
        // handlers too.
        EXPECT_EQ(lua_gettop(L), 0);
        stack->clean();
        return ret;
    }
};

TEST_F(BridgeTest, HandlerResultsBecomeIntegers) {
    struct Case {
        const char* function;
        int expected;
    } cases[] = {
        {"function() return true end", 1},
        {"function() return false end", 0},
        {"function() return 2.9 end", 2},
        {"function() return -2.9 end", -2},
        {"function() return '5' end", 0},
        {"function() return nil end", 0},
        {"function() end", 0},
        {"function() return {} end", 0},
        {"function(n) return n * 3 end", 21},
        {"function() return 1e300 end", 2147483647},
        {"function() error('handler failed') end", 0},
    };
    // The argument 7 only matters to the n * 3 case, which gives 21. Fractions are cut toward zero
    // (2.9 gives 2, -2.9 gives -2) and 1e300 is held at the largest int. A string is not parsed,
    // so '5' gives 0, the same as nil, a table, no result or an error.
    for (const Case& c : cases)
        EXPECT_EQ(call(handler(c.function), 7), c.expected) << c.function;
}

TEST_F(BridgeTest, MissingHandlersCallNothingAndDropTheArguments) {
    // Id 0 means no handler. The arguments must still be taken off the stack, as the caller has
    // already pushed them.
    stack->pushInt(1);
    stack->pushString("dropped");
    EXPECT_EQ(stack->executeFunctionByHandler(0, 2), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    stack->pushNil();
    // An id well past the next one to be given out belongs to no function.
    EXPECT_EQ(stack->executeFunctionByHandler(toluafix_next_function_refid() + 100, 1), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(BridgeTest, ErrorsGoToTheTracebackHandlerAndTheCallerContinues) {
    // The list is counted below, so a second call of the traceback handler, for the handler that
    // succeeds, would show.
    ASSERT_EQ(
        run("seen = {}; function __G__TRACKBACK__(msg) seen[#seen + 1] = msg; return msg end"), "");
    EXPECT_EQ(call(handler("function() error('first') end"), 0), 0);
    EXPECT_EQ(call(handler("function() return 5 end"), 0), 5);
    EXPECT_EQ(number("return #seen"), 1);
    // Lua's error() puts the position in front of the message, so only a part of it is compared.
    EXPECT_THAT(eval("return seen[1]"), HasSubstr("first"));
}

TEST_F(BridgeTest, EngineAssertionInsideAHandlerBecomesAScriptError) {
    ASSERT_EQ(run("seen = nil; function __G__TRACKBACK__(msg) seen = msg end"), "");
    // The assertion has to leave the function at once: "reached" stays nil, and the caller gets 0
    // instead of the 1 at the end.
    int id =
        handler("function() ProbeObject:create():failAssertion(); reached = true; return 1 end");
    EXPECT_EQ(call(id, 0), 0);
    EXPECT_THAT(eval("return seen"), HasSubstr("ASSERT FAILED ON LUA EXECUTE: probe assertion"));
    EXPECT_EQ(eval("return reached"), "nil");
    // The count of running script calls must return to 0 even when a handler ends by an error.
    // Otherwise a later assertion outside any script would be taken for one inside.
    EXPECT_EQ(stack->getCallFromLua(), 0);
    // Outside script execution the script engine declines (the assertion would stop the program).
    EXPECT_FALSE(stack->handleAssert("not in a script"));
}

TEST_F(BridgeTest, ArgumentsArriveInOrderWithTheirTypes) {
    // select('#', ...) counts nil arguments too, while the length of a table with a nil in it is
    // not reliable.
    int id = handler("function(...) args = {...}; n = select('#', ...) end");
    CCObject* object = ProbeObject::create("pushed");
    stack->clean();
    stack->pushInt(3);
    // 1.5 is exact in binary, so the step from float to Lua's double does not change the text
    // compared below.
    stack->pushFloat(1.5f);
    stack->pushBoolean(true);
    stack->pushString("text");
    stack->pushNil();
    stack->pushCCObject(object, "ProbeObject");
    stack->executeFunctionByHandler(id, 6);
    EXPECT_EQ(number("return n"), 6);
    EXPECT_EQ(eval("return string.format('%s %s %s %s %s', args[1], args[2], tostring(args[3]), "
                   "args[4], tostring(args[5]))"),
              "3 1.5 true text nil");
    EXPECT_EQ(eval("return args[6]:getName()"), "pushed");
    // Pushing the object records its own id as its Lua id.
    EXPECT_EQ(object->m_nLuaID, static_cast<int>(object->m_uID));
}

TEST_F(BridgeTest, ReturnArrayCollectsResultsInOrder) {
    int id = handler("function() return true, 2.5, 'three', ProbeObject:create('four'), nil end");
    CCArray* results = CCArray::create();
    // Five results are asked for, but the last is nil and adds nothing, so the array ends up with
    // four.
    stack->executeFunctionReturnArray(id, 0, 5, results);
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(results->count(), 4u);
    // Booleans, numbers and strings are wrapped in engine types, and numbers become CCDouble even
    // when they are whole. An engine object goes in as itself.
    EXPECT_TRUE(dynamic_cast<CCBool*>(results->objectAtIndex(0))->getValue());
    EXPECT_DOUBLE_EQ(dynamic_cast<CCDouble*>(results->objectAtIndex(1))->getValue(), 2.5);
    EXPECT_STREQ(dynamic_cast<CCString*>(results->objectAtIndex(2))->getCString(), "three");
    EXPECT_EQ(dynamic_cast<ProbeObject*>(results->objectAtIndex(3))->name, "four");

    CCArray* none = CCArray::create();
    // A handler that raises adds nothing, not even placeholders for the two results asked for.
    stack->executeFunctionReturnArray(handler("function() error('x') end"), 0, 2, none);
    EXPECT_EQ(none->count(), 0u);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(BridgeTest, EngineEventsReachTheirHandlers) {
    // The extra retain keeps the node alive after the chunk, so that native code can use its
    // pointer. The release at the end of the test balances it.
    ASSERT_EQ(run("node = CCNode:create(); node:retain();"
                  "node:registerScriptHandler(function(event) events = (events or '') .. event .. "
                  "' ' end)"),
              "");
    lua_settop(L, 0);
    // The comma expression first pushes the global and then gives 1 as its index, which is right
    // only because the stack was emptied just before.
    CCNode* node =
        static_cast<CCNode*>(tolua_tousertype(L, (lua_getglobal(L, "node"), 1), nullptr));
    ASSERT_NE(node, nullptr);
    // The five actions are sent in the order of a node's life. The script joins their names, so
    // one comparison checks both the names and the order.
    for (int action : {kCCNodeOnEnter, kCCNodeOnEnterTransitionDidFinish,
                       kCCNodeOnExitTransitionDidStart, kCCNodeOnExit, kCCNodeOnCleanup}) {
        engine->executeNodeEvent(node, action);
    }
    EXPECT_EQ(eval("return events"),
              "enter enterTransitionFinish exitTransitionStart exit cleanup ");

    int scheduled = handler("function(dt) got_dt = dt; return 1 end");
    EXPECT_EQ(engine->executeSchedule(scheduled, 0.25f), 1);
    EXPECT_EQ(number("return got_dt"), 0.25);

    // The sender comes with its type name, which is what lets the script call getName() on it.
    int event =
        handler("function(name, source) got = name .. ':' .. source:getName(); return 4 end");
    EXPECT_EQ(engine->executeEvent(event, "tapped", ProbeObject::create("src"), "ProbeObject"), 4);
    EXPECT_EQ(eval("return got"), "tapped:src");
    // The global is cleared along with the release, so no script name is left pointing at a node
    // that may be gone.
    ASSERT_EQ(run("node:release(); node = nil"), "");
}

TEST_F(BridgeTest, ExecuteFunctionInFileRunsTheFileAndCallsItsGlobal) {
    TempDir dir;
    std::string file = dir.write("behaviour.lua",
                                 "runs = (runs or 0) + 1\n"
                                 "function onWander(sprite) got = type(sprite); return 1 end\n");
    Quill::CtoLuaManager* manager = Quill::CtoLuaManager::sharedManager();
    manager->setLuaEngine(engine);
    // A path that is already complete comes back unchanged.
    EXPECT_EQ(manager->getFullPath(file.c_str()), file);
    int marker = 0;
    // The pointer reaches the script as userdata. Only its type is looked at, so any address will
    // do.
    manager->executeFunctionInFile(file.c_str(), "onWander", &marker);
    EXPECT_EQ(eval("return got"), "userdata");
    // The file is run before the function is looked up, so "runs" rises to 2 although there is
    // nothing to call.
    manager->executeFunctionInFile(file.c_str(), "notDefinedHere", &marker);
    EXPECT_EQ(number("return runs"), 2);  // loaded anew every call
    EXPECT_EQ(eval("return notDefinedHere"), "nil");
    // A missing file runs nothing: onWander is still defined from before, but the count stays at
    // 2.
    manager->executeFunctionInFile(dir.file("missing.lua").c_str(), "onWander", &marker);
    EXPECT_EQ(number("return runs"), 2);
}

TEST_F(BridgeTest, ExecuteFunctionInFileDecryptsAShippedScript) {
    // The game ships its behaviour scripts encrypted; a plain file still runs as it is.
    const char* key = "wander0key";
    const char* sign = "vrek";
    // The lengths leave out the closing zero of the strings. The key and sign must be the same
    // ones the file is sealed with below.
    stack->setCipherKeyAndSign(key, 10, sign, 4);
    const std::string plain = "function onGuard(s) guarded = (guarded or 0) + 1 end\n";
    std::vector<unsigned char> sealed;
    ccEncryptToSignedFile(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                          reinterpret_cast<const unsigned char*>(key), 10,
                          reinterpret_cast<const unsigned char*>(sign), 4, sealed);
    TempDir dir;
    // Built from the iterator range, so zero bytes in the sealed data are kept.
    std::string secret = dir.write("sealed.lua", std::string(sealed.begin(), sealed.end()));
    std::string open = dir.write("open.lua", plain);
    std::string broken = dir.write("broken.lua", "function (");
    Quill::CtoLuaManager* manager = Quill::CtoLuaManager::sharedManager();
    manager->setLuaEngine(engine);
    int marker = 0;
    manager->executeFunctionInFile(secret.c_str(), "onGuard", &marker);
    EXPECT_EQ(number("return guarded"), 1);
    // The key is still set here, so this shows that a file without the sign is run as plain text.
    manager->executeFunctionInFile(open.c_str(), "onGuard", &marker);
    EXPECT_EQ(number("return guarded"), 2);
    // The function from the earlier files is removed, so a call after the failed load could not
    // find it by accident and raise the count.
    ASSERT_EQ(run("onGuard = nil"), "");
    lua_settop(L, 0);
    manager->executeFunctionInFile(broken.c_str(), "onGuard", &marker);  // logged, nothing runs
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(number("return guarded"), 2);
    stack->setCipherKeyAndSign(nullptr, 0, nullptr, 0);
}

TEST_F(BridgeTest, ReturnArrayTakesOnlyEngineObjectsFromUserdata) {
    // Userdata that are no engine objects (a plain class, a value, a file handle) are skipped:
    // retaining them as CCObject would write into foreign memory.
    int id = handler(
        "function() return ProbePlain:new_local(1), ProbePlain:new_local(2):where(), "
        "io.stdout, ProbeObject:create('kept') end");
    CCArray* results = CCArray::create();
    stack->executeFunctionReturnArray(id, 0, 4, results);
    EXPECT_EQ(lua_gettop(L), 0);
    // Skipped values leave no gap: the fourth result is the array's first element.
    ASSERT_EQ(results->count(), 1u);
    EXPECT_EQ(dynamic_cast<ProbeObject*>(results->objectAtIndex(0))->name, "kept");
}

TEST_F(BridgeTest, ReturnArrayAsksForMoreResultsThanTheStackHolds) {
    // The stack is grown for a count beyond its few free slots; the missing results are nil
    // and skipped.
    ASSERT_EQ(run("calls = 0"), "");
    int id = handler("function(a) calls = calls + 1; return a, 'b' end");
    CCArray* results = CCArray::create();
    stack->clean();
    stack->pushInt(1);
    // Lua promises a C function only about 20 free slots, so 300 results need the stack to grow.
    // The handler returns two values and Lua fills the other 298 with nil.
    stack->executeFunctionReturnArray(id, 1, 300, results);
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(results->count(), 2u);
    EXPECT_DOUBLE_EQ(dynamic_cast<CCDouble*>(results->objectAtIndex(0))->getValue(), 1);
    // A count no Lua stack can hold calls nothing (it wrote past the end of the stack).
    stack->pushInt(1);
    // The refusal comes before the call: "calls" stays at 1, the pushed argument is dropped, and
    // the array keeps its two earlier results.
    EXPECT_EQ(stack->executeFunctionReturnArray(id, 1, 1000000, results), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(results->count(), 2u);
    EXPECT_EQ(number("return calls"), 1);
}

TEST_F(BridgeTest, AnObjectOfAnUnregisteredTypeIsPushedAsNil) {
    // Every push leaves exactly one value, so the argument count the caller gives stays right.
    int id =
        handler("function(...) n = select('#', ...); first = ...; second = select(2, ...) end");
    stack->clean();
    stack->pushInt(5);
    stack->pushCCObject(ProbeObject::create("unknown"), "NoSuchRegisteredType");
    // The failed push still takes a slot. Without the nil the call below would claim two arguments
    // with only one on the stack.
    EXPECT_EQ(lua_gettop(L), 2);
    stack->executeFunctionByHandler(id, 2);
    EXPECT_EQ(number("return n"), 2);
    EXPECT_EQ(number("return first"), 5);
    EXPECT_EQ(eval("return second"), "nil");
}

TEST_F(BridgeTest, ACallClaimingMoreArgumentsThanWerePushedCallsNothing) {
    ASSERT_EQ(run("calls = 0"), "");
    int id = handler("function() calls = calls + 1; return 1 end");
    stack->clean();
    stack->pushInt(1);
    // One value is there and three are claimed. The call is refused instead of reaching below the
    // stack, and the value is removed so that the next push starts from an empty stack.
    EXPECT_EQ(stack->executeFunctionByHandler(id, 3), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    stack->pushInt(1);
    // The check is the same when results are collected: four claimed, one pushed.
    EXPECT_EQ(stack->executeFunctionReturnArray(id, 4, 1, CCArray::create()), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(number("return calls"), 0);
}

TEST_F(BridgeTest, AHandlerDispatchedFromInsideACoroutine) {
    // node:onEnter() calls the event handler from native code while the coroutine runs. The full
    // collection and the yield after it show that the coroutine survived that: it gives 1 + 2 = 3.
    // It is not resumed again, so 'done' is not returned. onExit() runs outside the coroutine.
    std::string err = run(
        "node = CCNode:create(); node:retain();"
        "node:registerScriptHandler(function(event) events = (events or '') .. event .. ' ' end);"
        "local ok, r = coroutine.resume(coroutine.create(function(a, b)"
        "  node:onEnter(); collectgarbage('collect'); coroutine.yield(a + b); return 'done' end), "
        "1, 2);"
        "result = tostring(ok) .. ' ' .. tostring(r); node:onExit(); node:release(); node = nil");
    EXPECT_EQ(err, "");
    EXPECT_EQ(eval("return result"), "true 3");
    EXPECT_EQ(eval("return events"), "enter exit ");
}

// The assertion is raised on the thread that runs: inside a coroutine it ends the coroutine
// (resume returns the message, a wrap raises it in its caller); inside a handler that the
// coroutine's native call runs on the main state, it ends that handler only.
TEST_F(BridgeTest, EngineAssertionInsideACoroutineEndsOnlyTheCoroutine) {
    ASSERT_EQ(run("seen = nil; function __G__TRACKBACK__(msg) seen = msg; return msg end"), "");
    // The failure comes back from resume as a message, so the function around it goes on, sets
    // "after" and returns 7.
    int id = handler(
        "function() local ok, e = coroutine.resume(coroutine.create(function() "
        "ProbeObject:create():failAssertion() end)); caught = e; after = true; return 7 end");
    EXPECT_EQ(call(id, 0), 7);
    EXPECT_THAT(eval("return caught"), HasSubstr("ASSERT FAILED ON LUA EXECUTE: probe assertion"));
    EXPECT_EQ(eval("return after"), "true");
    // A plain call afterwards shows that the ended coroutine has left the engine usable.
    EXPECT_EQ(call(handler("function() return 3 end"), 0), 3);

    // The first f(21) yields 42. The second call resumes the coroutine into the assertion, which
    // wrap raises in the caller, where pcall catches it.
    int wrapped = handler(
        "function() local f = coroutine.wrap(function(a) coroutine.yield(a * 2); "
        "ProbeObject:create():failAssertion() end); first = f(21); "
        "local ok, e = pcall(f); wrapCaught = e; return 8 end");
    EXPECT_EQ(call(wrapped, 0), 8);
    EXPECT_EQ(number("return first"), 42);
    EXPECT_THAT(eval("return wrapCaught"), HasSubstr("ASSERT FAILED ON LUA EXECUTE: probe"));

    // Here the assertion fails in the event handler that onEnter() calls, not in the coroutine's
    // own code. onEnter() returns normally, so the first resume gives 'went on' and the second
    // 'finished'.
    int nested = handler(
        "function() local node = CCNode:create(); node:registerScriptHandler(function(event) "
        "if event == 'enter' then ProbeObject:create():failAssertion() end end); "
        "local co = coroutine.create(function() node:onEnter(); coroutine.yield('went on'); "
        "return 'finished' end); local ok, r = coroutine.resume(co); "
        "local ok2, r2 = coroutine.resume(co); node:onExit(); "
        "nestedResult = tostring(ok) .. ' ' .. r .. ' ' .. tostring(ok2) .. ' ' .. r2; "
        "return 9 end");
    EXPECT_EQ(call(nested, 0), 9);
    EXPECT_EQ(eval("return nestedResult"), "true went on true finished");
    // The two earlier assertions were caught inside the script, so the message in "seen" comes
    // from the nested handler.
    EXPECT_THAT(eval("return seen"), HasSubstr("ASSERT FAILED ON LUA EXECUTE: probe"));
}

TEST_F(BridgeTest, PrintWritesOneLineAndRaisesTheErrorOfAFailingTostring) {
    ::testing::internal::CaptureStdout();
    // Values are separated by tabs and each call ends its line, even one without arguments. The
    // string of 10000 characters shows that a long line is not cut.
    ASSERT_EQ(run("print(1, 'a', nil, true); print(string.rep('y', 10000), 'z'); print()"), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "1\ta\tnil\ttrue\n" + std::string(10000, 'y') + "\tz\n\n");
    // A raising tostring leaves nothing behind (the line was a C++ string the raise jumped
    // over).
    EXPECT_THAT(run("print(string.rep('x', 64), setmetatable({}, {__tostring = function() "
                    "error('no text for this') end}))"),
                HasSubstr("no text for this"));
    // A __tostring that returns something other than a string is an error as well, and its message
    // is compared in full.
    EXPECT_EQ(run("print(setmetatable({}, {__tostring = function() return {} end}))"),
              "'tostring' must return a string to 'print'");
}

TEST_F(BridgeTest, AGlobalTableThatRaisesOnUnknownNamesDoesNotStopNativeCalls) {
    // Scripts that guard against undeclared globals raise on reading an unknown name; native
    // code reading "__G__TRACKBACK__" or a global function outside any protected call must
    // treat that as "not defined" (a raise there ends the process).
    TempDir dir;
    // The file reads its counter with rawget, which passes by the __index guard; a plain read of
    // the undefined name would raise.
    std::string file =
        dir.write("strict.lua", "strict_runs = (rawget(_G, 'strict_runs') or 0) + 1\n");
    // Both handlers are made before the guard is set, so afterwards the raise can only come from
    // lookups made during the calls.
    int id = handler("function() return 4 end");
    int failing = handler("function() error('handler failed') end");
    // __index is called only for names that are absent, so globals that exist can still be read as
    // usual.
    ASSERT_EQ(run("setmetatable(_G, {__index = function(_, name) "
                  "error('undeclared global ' .. name, 2) end})"),
              "");
    EXPECT_EQ(call(id, 0), 4);
    // The error makes native code look for a traceback handler; that lookup must not raise a
    // second error.
    EXPECT_EQ(call(failing, 0), 0);
    EXPECT_EQ(engine->executeGlobalFunction("notDefinedAnywhere"), 0);
    Quill::CtoLuaManager* manager = Quill::CtoLuaManager::sharedManager();
    manager->setLuaEngine(engine);
    int marker = 0;
    // The file itself still runs once, and only the function looked up after it is missing.
    manager->executeFunctionInFile(file.c_str(), "notDefinedEither", &marker);
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(run("setmetatable(_G, nil)"), "");
    EXPECT_EQ(number("return strict_runs"), 1);
}

TEST_F(BridgeTest, LuaValuesArriveAsNumbersStringsObjectsAndTables) {
    int id = handler("function(v, list, n) got, items, count = v, list, n end");
    CCObject* object = ProbeObject::create("held");
    CCLuaValueArray items;
    items.push_back(CCLuaValue::stringValue("sword"));
    // The length is given because of the zero byte inside: the script must see 6 bytes, where a
    // plain C string would end after 2.
    items.push_back(CCLuaValue::stringValue(std::string("sh\0eld", 6)));
    CCLuaValueDict dict;
    dict["level"] = CCLuaValue::intValue(3);
    dict["hp"] = CCLuaValue::floatValue(1.5f);
    dict["alive"] = CCLuaValue::booleanValue(true);
    dict["items"] = CCLuaValue::arrayValue(items);
    dict["probe"] = CCLuaValue::ccobjectValue(object, "ProbeObject");
    // A null object is allowed and reads as nil in the script's table.
    dict["nothing"] = CCLuaValue::ccobjectValue(nullptr, "ProbeObject");
    stack->clean();
    stack->pushCCLuaValueDict(dict);
    // An empty array arrives as an empty table and not as nil, so the script can take its length.
    stack->pushCCLuaValueArray(CCLuaValueArray());
    stack->pushCCLuaValue(CCLuaValue::intValue(-7));
    stack->executeFunctionByHandler(id, 3);
    EXPECT_EQ(eval("return string.format('%d %.1f %s %s %d', got.level, got.hp, "
                   "tostring(got.alive), got.items[1], #got.items[2])"),
              "3 1.5 true sword 6");
    EXPECT_EQ(eval("return got.probe:getName()"), "held");
    EXPECT_EQ(eval("return tostring(got.nothing) .. ' ' .. #items .. ' ' .. count"), "nil 0 -7");

    // The value holds its object: copies share it, and it lives as long as one of them does.
    unsigned int before = object->retainCount();
    {
        // Only the difference to "before" is checked, as "dict" holds the object too. a adds one
        // reference and b a second; giving b an integer drops the second again, which leaves
        // before + 1.
        CCLuaValue a = CCLuaValue::ccobjectValue(object, "ProbeObject");
        CCLuaValue b = a;
        b = CCLuaValue::intValue(1);
        EXPECT_EQ(before + 1, object->retainCount());
        const CCLuaValue& same = a;
        // An assignment that let go of the old object before taking the new one could lose it
        // here.
        a = same;  // assignment to itself keeps the object
        EXPECT_EQ(object, a.ccobjectValue());
    }
    EXPECT_EQ(before, object->retainCount());
}
