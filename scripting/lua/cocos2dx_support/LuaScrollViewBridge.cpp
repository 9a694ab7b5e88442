/*
 * Turns scroll and table view events into calls of Lua handlers known by id. Each method fetches
 * the running stack, clears it, pushes its arguments, runs the handler and clears the stack again,
 * so nothing is left for the next call. The methods that need an answer collect the results in a
 * CCArray and check them before use, falling back to false, null or 0. The one installed bridge
 * object holds no state of its own.
 */
#include "LuaScrollViewBridge.h"

#include <cmath>

#include "CCArray.h"
#include "CCDouble.h"
#include "CCLuaEngine.h"
#include "CCScrollView.h"
#include "CCTableView.h"

NS_CC_BEGIN

namespace {

CCLuaStack* runningStack() {
    // The cast gives null both without a script engine and with one that is no CCLuaEngine, so
    // callers test the result.
    CCLuaEngine* engine =
        dynamic_cast<CCLuaEngine*>(CCScriptEngineManager::sharedManager()->getScriptEngine());
    return engine ? engine->getLuaStack() : nullptr;
}

// The numbers a handler answered, in order (other results are skipped).
std::vector<double> numbersOf(CCArray* results) {
    std::vector<double> numbers;
    // Skipping moves later numbers forward: a non-number followed by 40 gives {40}, which cellSize
    // reads as a lone height.
    for (CCObject* o : results->data)
        if (CCDouble* d = dynamic_cast<CCDouble*>(o))
            numbers.push_back(d->getValue());
    return numbers;
}

class LuaScrollViewBridge : public CCScrollViewScriptBridge {
public:
    void viewEvent(int handler, CCScrollView* view) override {
        CCLuaStack* stack = runningStack();
        if (!stack)
            return;
        stack->clean();
        // A table view is pushed under its own type, so the script can call table methods on it.
        stack->pushCCObject(view,
                            dynamic_cast<CCTableView*>(view) ? "CCTableView" : "CCScrollView");
        stack->executeFunctionByHandler(handler, 1);
        stack->clean();
    }

    void plainEvent(int handler) override {
        CCLuaStack* stack = runningStack();
        if (!stack)
            return;
        stack->clean();
        stack->executeFunctionByHandler(handler, 0);
        stack->clean();
    }

    void cellEvent(int handler, CCTableView* table, CCTableViewCell* cell) override {
        CCLuaStack* stack = runningStack();
        if (!stack)
            return;
        stack->clean();
        stack->pushCCObject(table, "CCTableView");
        stack->pushCCObject(cell, "CCTableViewCell");
        stack->executeFunctionByHandler(handler, 2);
        stack->clean();
    }

    bool cellSize(int handler, CCTableView* table, unsigned int idx, CCSize* size) override {
        CCLuaStack* stack = runningStack();
        if (!stack)
            return false;
        CCArray* results = CCArray::createWithCapacity(2);
        stack->clean();
        stack->pushCCObject(table, "CCTableView");
        stack->pushInt((int)idx);
        stack->executeFunctionReturnArray(handler, 2, 2, results);
        stack->clean();
        std::vector<double> n = numbersOf(results);
        if (n.empty())
            return false;
        // One number is the height of a full-width row; two are width and height.
        double width = n.size() >= 2 ? n[0] : table->getViewSize().width;
        // In a view 320 wide, the answer 40 gives 320 x 40, while 100, 40 gives 100 x 40.
        double height = n.size() >= 2 ? n[1] : n[0];
        // NaN and infinity are refused here as well as negative sizes; *size stays untouched
        // whenever false is returned.
        if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0)
            return false;
        *size = CCSizeMake((float)width, (float)height);
        return true;
    }

    CCTableViewCell* cellAtIndex(int handler, CCTableView* table, unsigned int idx) override {
        CCLuaStack* stack = runningStack();
        if (!stack)
            return nullptr;
        CCArray* results = CCArray::createWithCapacity(1);
        stack->clean();
        stack->pushCCObject(table, "CCTableView");
        stack->pushInt((int)idx);
        stack->executeFunctionReturnArray(handler, 2, 1, results);
        stack->clean();
        // A result that is no table cell fails the cast and gives null, just as an empty answer
        // does.
        return results->count() ? dynamic_cast<CCTableViewCell*>(results->objectAtIndex(0))
                                : nullptr;
    }

    unsigned int cellCount(int handler, CCTableView* table) override {
        CCLuaStack* stack = runningStack();
        if (!stack)
            return 0;
        CCArray* results = CCArray::createWithCapacity(1);
        stack->clean();
        stack->pushCCObject(table, "CCTableView");
        stack->executeFunctionReturnArray(handler, 1, 1, results);
        stack->clean();
        std::vector<double> n = numbersOf(results);
        // Written as a negated comparison so that NaN also counts as no cells.
        if (n.empty() || !(n[0] > 0))
            return 0;
        // Far beyond any list a script keeps; also keeps the slot table bounded.
        const double kMaxCells = 10000000.0;
        // The cap comes before the cast, since converting a double too large for the integer type
        // is undefined. Fractions are cut off: 3.7 gives 3 cells.
        return (unsigned int)std::min(n[0], kMaxCells);
    }
};

}  // namespace

void installLuaScrollViewBridge() {
    // A function-level static lives until the program ends, so the pointer handed over stays
    // valid, and installing again passes the same object.
    static LuaScrollViewBridge bridge;
    CCScrollViewSetScriptBridge(&bridge);
}

NS_CC_END
