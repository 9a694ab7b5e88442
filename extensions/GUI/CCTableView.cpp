/*
 * Lays out a long list along one axis and keeps live cells only for the slots that meet the view.
 * Slot starts are summed from the sizes that the data source or the script handlers give, the
 * container is sized to the sum, and each scroll event turns the current offset into a range of
 * indices: cells outside it are queued for reuse, missing ones are requested. One reference per
 * cell travels between the used list and the reuse queue, and m_indices mirrors the indices of the
 * used list. Slot starts must be rebuilt before the content size, and both before cells are
 * placed, because top-down origins are measured from the container's height.
 */
#include "CCTableView.h"

#include <algorithm>

#include "CCCommon.h"
#include "CCPointExtension.h"
#include "CCTouch.h"

NS_CC_BEGIN

CCTableView::CCTableView()
    : m_eVordering(kCCTableViewFillBottomUp),
      m_pDataSource(nullptr),
      m_pTableViewDelegate(nullptr),
      m_pTouchedCell(nullptr),
      m_eOldDirection(kCCScrollViewDirectionNone),
      m_uCellCount(0) {}

// Each list entry stands for one reference of the table's own, apart from the one the container
// holds on a child, so each entry gets one release.
CCTableView::~CCTableView() {
    for (CCTableViewCell* cell : m_cellsUsed)
        cell->release();
    for (CCTableViewCell* cell : m_cellsFreed)
        cell->release();
}

CCTableView* CCTableView::create(CCTableViewDataSource* dataSource, CCSize size) {
    return create(dataSource, size, nullptr);
}

// The source is attached only after init, so measuring happens here and not in initWithViewSize.
// With a null source and no script handlers registered yet the count is 0, and the table stays
// empty until reloadData or insertCellAtIndex measures it again.
CCTableView* CCTableView::create(CCTableViewDataSource* dataSource, CCSize size,
                                 CCNode* container) {
    CCTableView* table = new CCTableView();
    if (!table->initWithViewSize(size, container)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    table->setDataSource(dataSource);
    table->updateCellPositions();
    table->updateContentSize();
    return table;
}

CCTableView* CCTableView::create(CCSize size) {
    return create(nullptr, size, nullptr);
}

bool CCTableView::initWithViewSize(CCSize size, CCNode* container) {
    if (!CCScrollView::initWithViewSize(size, container))
        return false;
    // The table takes the base class's delegate slot to hear about scrolling. The qualified call
    // is needed because the table's own setDelegate hides the base one and stores the user's
    // delegate instead.
    CCScrollView::setDelegate(this);
    m_pTableViewDelegate = nullptr;
    m_eVordering = kCCTableViewFillBottomUp;
    setDirection(kCCScrollViewDirectionVertical);
    return true;
}

// A cell's origin depends on the fill order, so shown cells are laid out again by a full reload.
// With none shown, offsetFromIndex picks up the new order the next time a cell is placed.
void CCTableView::setVerticalFillOrder(CCTableViewVerticalFillOrder order) {
    if (m_eVordering == order)
        return;
    m_eVordering = order;
    if (!m_cellsUsed.empty())
        reloadData();
}

// A native source takes precedence: script handlers are asked only when there is none. A handler
// of 0 means none is registered, and then, or without a bridge, the table counts as empty.
unsigned int CCTableView::numberOfCells() {
    if (m_pDataSource)
        return m_pDataSource->numberOfCellsInTableView(this);
    int handler = getScriptHandler(kNumberOfCellsInTableView);
    CCScrollViewScriptBridge* bridge = CCScrollViewGetScriptBridge();
    return handler && bridge ? bridge->cellCount(handler, this) : 0;
}

CCSize CCTableView::cellSizeAt(unsigned int idx) {
    if (m_pDataSource)
        return m_pDataSource->tableCellSizeForIndex(this, idx);
    int handler = getScriptHandler(kTableCellSizeForIndex);
    CCScrollViewScriptBridge* bridge = CCScrollViewGetScriptBridge();
    CCSize size = CCSizeZero;
    // A failed call may have left something in size, so it is cleared again.
    if (handler && bridge && !bridge->cellSize(handler, this, idx, &size))
        size = CCSizeZero;
    return size;
}

// Without a native source, the size of slot 0 stands for the whole table.
CCSize CCTableView::cellSizeForTable() {
    if (m_pDataSource)
        return m_pDataSource->cellSizeForTable(this);
    return cellSizeAt(0);
}

CCTableViewCell* CCTableView::cellFromSource(unsigned int idx) {
    if (m_pDataSource)
        return m_pDataSource->tableCellAtIndex(this, idx);
    int handler = getScriptHandler(kTableCellSizeAtIndex);
    CCScrollViewScriptBridge* bridge = CCScrollViewGetScriptBridge();
    return handler && bridge ? bridge->cellAtIndex(handler, this, idx) : nullptr;
}

// Unlike the data queries, where a native source shuts out the scripts, an event goes to both
// sides: the native delegate first, then the script handler of the same kind.
void CCTableView::cellEvent(int kind, CCTableViewCell* cell) {
    if (m_pTableViewDelegate) {
        switch (kind) {
            case kTableCellTouched:
                m_pTableViewDelegate->tableCellTouched(this, cell);
                break;
            case kTableCellHighLight:
                m_pTableViewDelegate->tableCellHighlight(this, cell);
                break;
            case kTableCellUnhighLight:
                m_pTableViewDelegate->tableCellUnhighlight(this, cell);
                break;
            case kTableCellWillRecycle:
                m_pTableViewDelegate->tableCellWillRecycle(this, cell);
                break;
            default:
                break;
        }
    }
    int handler = getScriptHandler(kind);
    CCScrollViewScriptBridge* bridge = CCScrollViewGetScriptBridge();
    if (handler && bridge)
        bridge->cellEvent(handler, this, cell);
}

void CCTableView::reloadData() {
    if (!getContainer())
        return;
    // Forgetting the direction makes updateContentSize set the offset anew, so a reload gives up
    // the current scroll position.
    m_eOldDirection = kCCScrollViewDirectionNone;
    m_pTouchedCell = nullptr;
    std::vector<CCTableViewCell*> used;
    // The used list is emptied before any handler runs, so a handler that calls cellAtIndex gets
    // null instead of a cell that is on its way out.
    used.swap(m_cellsUsed);
    for (CCTableViewCell* cell : used) {
        cellEvent(kTableCellWillRecycle, cell);
        // The pointer takes its reference along to the queue, which keeps the cell alive when the
        // container drops it below.
        m_cellsFreed.push_back(cell);
        cell->reset();
        if (cell->getParent() == getContainer())
            getContainer()->removeChild(cell, true);
    }
    m_indices.clear();
    updateCellPositions();
    updateContentSize();
    if (m_uCellCount > 0)
        scrollViewDidScroll(this);
}

CCTableViewCell* CCTableView::cellAtIndex(unsigned int idx) {
    if (m_indices.find(idx) == m_indices.end())
        return nullptr;
    // The binary search relies on m_cellsUsed being sorted by index, which addCellIfNecessary
    // maintains.
    auto it = std::lower_bound(
        m_cellsUsed.begin(), m_cellsUsed.end(), idx,
        [](CCTableViewCell* cell, unsigned int value) { return cell->getIdx() < value; });
    return it != m_cellsUsed.end() && (*it)->getIdx() == idx ? *it : nullptr;
}

void CCTableView::updateCellAtIndex(unsigned int idx) {
    if (!getContainer() || idx == CC_INVALID_INDEX || idx >= m_uCellCount)
        return;
    // The old cell is recycled before the source is asked, so the source can already draw on it
    // through dequeueCell.
    if (CCTableViewCell* old = cellAtIndex(idx))
        moveCellOutOfSight(old);
    CCTableViewCell* cell = cellFromSource(idx);
    // The index stays out of m_indices, so the next scroll event over this slot asks the source
    // again.
    if (!cell) {
        CCLog("CCTableView: the data source gave no cell for index %u", idx);
        return;
    }
    // The index must be set first, because addCellIfNecessary sorts the cell in by it.
    setIndexForCell(idx, cell);
    addCellIfNecessary(cell);
}

void CCTableView::insertCellAtIndex(unsigned int idx) {
    if (!getContainer() || idx == CC_INVALID_INDEX)
        return;
    // The count is asked afresh because m_uCellCount still holds the value from before the
    // insertion.
    const unsigned int count = numberOfCells();
    if (count == 0 || idx >= count)
        return;
    // Cells from idx on move one slot further.
    std::set<unsigned int> shifted;
    // With cells 2, 3 and 4 shown, inserting at 3 turns the set into 2, 4 and 5, which leaves 3
    // free for the new cell.
    for (unsigned int i : m_indices)
        shifted.insert(i >= idx ? i + 1 : i);
    m_indices.swap(shifted);
    updateCellPositions();
    updateContentSize();
    // Every cell is placed again: besides the ones that move a slot on, a top-down table
    // measures from its top, which the taller content moved.
    for (CCTableViewCell* cell : m_cellsUsed)
        setIndexForCell(cell->getIdx() >= idx ? cell->getIdx() + 1 : cell->getIdx(), cell);
    CCTableViewCell* cell = cellFromSource(idx);
    if (cell) {
        setIndexForCell(idx, cell);
        addCellIfNecessary(cell);
    } else {
        CCLog("CCTableView: the data source gave no cell for index %u", idx);
    }
    // The new cell was made even if its slot lies outside the view. This pass recycles it in that
    // case, along with cells pushed out by the shift.
    scrollViewDidScroll(this);
}

// The index is checked against the count from before the removal, so the former last index is
// still accepted although the source has already shrunk.
void CCTableView::removeCellAtIndex(unsigned int idx) {
    if (!getContainer() || idx == CC_INVALID_INDEX || idx >= m_uCellCount)
        return;
    if (CCTableViewCell* cell = cellAtIndex(idx))
        moveCellOutOfSight(cell);
    // Cells after idx move one slot back.
    std::set<unsigned int> shifted;
    // With 2, 3 and 4 shown, removing 3 leaves 2 and 4, which become 2 and 3. The removed index
    // has already left the set, so no two entries collide.
    for (unsigned int i : m_indices)
        shifted.insert(i > idx ? i - 1 : i);
    m_indices.swap(shifted);
    updateCellPositions();
    updateContentSize();
    for (CCTableViewCell* cell : m_cellsUsed)
        setIndexForCell(cell->getIdx() > idx ? cell->getIdx() - 1 : cell->getIdx(), cell);
    // Fills the slots that the shift brought into view.
    scrollViewDidScroll(this);
}

CCTableViewCell* CCTableView::dequeueCell() {
    if (m_cellsFreed.empty())
        return nullptr;
    CCTableViewCell* cell = m_cellsFreed.front();
    m_cellsFreed.pop_front();
    // The queue's reference goes to the autorelease pool. The caller must retain the cell or hand
    // it to the table before the pool drains.
    cell->autorelease();
    return cell;
}

void CCTableView::updateCellPositions() {
    m_uCellCount = numberOfCells();
    // There is one entry more than there are cells, so slot i runs from entry i to entry i + 1 and
    // the last entry is the total length. Heights of 40, 60 and 50 give 0, 40, 100 and 150.
    m_vCellsPositions.resize(m_uCellCount + 1);
    float current = 0;
    const bool horizontal = getDirection() == kCCScrollViewDirectionHorizontal;
    for (unsigned int i = 0; i < m_uCellCount; ++i) {
        m_vCellsPositions[i] = current;
        CCSize size = cellSizeAt(i);
        current += horizontal ? size.width : size.height;
    }
    m_vCellsPositions[m_uCellCount] = current;
}

void CCTableView::updateContentSize() {
    CCSize size = CCSizeZero;
    const float extent = m_vCellsPositions.empty() ? 0 : m_vCellsPositions.back();
    if (getDirection() == kCCScrollViewDirectionHorizontal)
        size = CCSizeMake(extent, m_tViewSize.height);
    else
        size = CCSizeMake(m_tViewSize.width, extent);
    setContentSize(size);
    // The offset is reset only after a change of direction or a reload; inserting and removing
    // cells leave it where it is.
    if (m_eOldDirection != getDirection()) {
        if (getDirection() == kCCScrollViewDirectionHorizontal)
            setContentOffset(ccp(0, 0));
        else
            setContentOffset(ccp(0, minContainerOffset().y));
        m_eOldDirection = getDirection();
    }
}

CCPoint CCTableView::offsetFromIndex(unsigned int idx) {
    if (idx >= m_vCellsPositions.size() || !getContainer())
        return CCPointZero;
    CCPoint offset = getDirection() == kCCScrollViewDirectionHorizontal
                         ? ccp(m_vCellsPositions[idx], 0.0f)
                         : ccp(0.0f, m_vCellsPositions[idx]);
    // Slots are counted from the top while y grows upwards, so the start is mirrored and the
    // cell's own height taken off to reach its lower edge. In content 200 high with rows of 40,
    // index 1 lies at 200 - 40 - 40 = 120.
    if (m_eVordering == kCCTableViewFillTopDown &&
        getDirection() != kCCScrollViewDirectionHorizontal)
        offset.y = getContainer()->getContentSize().height - offset.y - cellSizeAt(idx).height;
    return offset;
}

// Binary search over the slot starts; -1 when the position lies past the last slot.
int CCTableView::indexFromPosition(float position) {
    if (m_uCellCount == 0)
        return -1;
    int low = 0, high = (int)m_uCellCount - 1;
    while (high >= low) {
        int index = low + (high - low) / 2;
        float start = m_vCellsPositions[index], end = m_vCellsPositions[index + 1];
        // Both ends count as inside, so a position on a border belongs to whichever neighbour the
        // search reaches first, and the very end of the content still hits the last slot.
        if (position >= start && position <= end)
            return index;
        if (position < start)
            high = index - 1;
        else
            low = index + 1;
    }
    // A position before slot 0 leaves low at 0 and yields the first index; one past the end pushes
    // low up to the cell count and yields -1.
    return low <= 0 ? 0 : -1;
}

int CCTableView::indexFromOffset(CCPoint offset) {
    if (!getContainer())
        return -1;
    const bool horizontal = getDirection() == kCCScrollViewDirectionHorizontal;
    if (!horizontal && m_eVordering == kCCTableViewFillTopDown)
        offset.y = getContainer()->getContentSize().height - offset.y - cellSizeForTable().height;
    const float position = horizontal ? offset.x : offset.y;
    // Tested here because indexFromPosition would turn a negative position into index 0.
    if (position < 0)
        return -1;
    return indexFromPosition(position);
}

void CCTableView::moveCellOutOfSight(CCTableViewCell* cell) {
    // A recycled cell may soon show another index, so the running touch must not report it any
    // more.
    if (cell == m_pTouchedCell)
        m_pTouchedCell = nullptr;
    // The handler runs while the cell is still in the used list with its index and parent. The
    // lookup follows the call, so a cell that the handler itself got recycled is not queued twice.
    cellEvent(kTableCellWillRecycle, cell);
    auto it = std::find(m_cellsUsed.begin(), m_cellsUsed.end(), cell);
    if (it == m_cellsUsed.end())
        return;
    m_cellsUsed.erase(it);  // its reference moves to the reuse queue
    m_cellsFreed.push_back(cell);
    m_indices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == getContainer())
        getContainer()->removeChild(cell, true);
}

// Needs current slot starts and content size. The anchor at the lower left corner makes the cell's
// position equal to its slot's origin.
void CCTableView::setIndexForCell(unsigned int index, CCTableViewCell* cell) {
    cell->setAnchorPoint(ccp(0.0f, 0.0f));
    cell->setPosition(offsetFromIndex(index));
    cell->setIdx(index);
}

void CCTableView::addCellIfNecessary(CCTableViewCell* cell) {
    if (cell->getParent() != getContainer())
        getContainer()->addChild(cell);
    auto queued = std::find(m_cellsFreed.begin(), m_cellsFreed.end(), cell);
    if (queued != m_cellsFreed.end()) {
        m_cellsFreed.erase(queued);  // dequeued without dequeueCell: reuse its reference
    } else if (std::find(m_cellsUsed.begin(), m_cellsUsed.end(), cell) == m_cellsUsed.end()) {
        // This also covers cells from dequeueCell, whose queue reference has gone to the
        // autorelease pool, so the table needs a new one.
        cell->retain();
    } else {
        // Already shown under another index: it moves, keeping its reference.
        m_cellsUsed.erase(std::find(m_cellsUsed.begin(), m_cellsUsed.end(), cell));
    }
    // Keeps the list sorted. cellAtIndex searches it on that basis, and scrollViewDidScroll trims
    // it from both ends.
    auto at = std::lower_bound(
        m_cellsUsed.begin(), m_cellsUsed.end(), cell->getIdx(),
        [](CCTableViewCell* c, unsigned int value) { return c->getIdx() < value; });
    m_cellsUsed.insert(at, cell);
    m_indices.insert(cell->getIdx());
}

void CCTableView::scrollViewDidScroll(CCScrollView*) {
    if (m_uCellCount == 0 || !getContainer())
        return;
    // The table occupies the base delegate slot, so it passes the event on to the user's delegate
    // itself. An empty table has returned above and reports nothing.
    if (m_pTableViewDelegate)
        m_pTableViewDelegate->scrollViewDidScroll(this);

    const float scale = getZoomScale() != 0 ? getZoomScale() : 1.0f;
    // The offset is the container's position, so its negative, divided by the scale, is the
    // visible corner in container units. At scale 2, an offset of -100 and a view 200 high show
    // the stretch from 50 to 150.
    const CCPoint offset = ccpMult(getContentOffset(), -1.0f / scale);
    float startPos, endPos;
    if (getDirection() == kCCScrollViewDirectionHorizontal) {
        startPos = offset.x;
        endPos = offset.x + m_tViewSize.width / scale;
    } else if (m_eVordering == kCCTableViewFillTopDown) {
        // The visible stretch is mirrored so that it counts from the top. With content 400 high,
        // showing y from 250 to 350 gives positions 50 to 150.
        const float height = getContainer()->getContentSize().height;
        startPos = height - (offset.y + m_tViewSize.height / scale);
        endPos = height - offset.y;
    } else {
        startPos = offset.y;
        endPos = offset.y + m_tViewSize.height / scale;
    }
    const unsigned int maxIdx = m_uCellCount - 1;
    // While the content is dragged past an edge the positions can leave the slots: those below 0
    // are clamped to the first slot, those past the end fall back to the last index.
    int start = indexFromPosition(std::max(0.0f, startPos));
    if (start < 0)
        start = (int)maxIdx;
    int end = indexFromPosition(std::max(0.0f, endPos));
    if (end < 0)
        end = (int)maxIdx;

    while (!m_cellsUsed.empty() && m_cellsUsed.front()->getIdx() < (unsigned int)start)
        moveCellOutOfSight(m_cellsUsed.front());
    while (!m_cellsUsed.empty() && m_cellsUsed.back()->getIdx() > (unsigned int)end &&
           m_cellsUsed.back()->getIdx() <= maxIdx)
        moveCellOutOfSight(m_cellsUsed.back());
    // Cells of indices that no longer exist.
    while (!m_cellsUsed.empty() && m_cellsUsed.back()->getIdx() > maxIdx)
        moveCellOutOfSight(m_cellsUsed.back());

    for (unsigned int i = (unsigned int)start; i <= (unsigned int)end; ++i) {
        // Slots already shown are skipped, since updateCellAtIndex would recycle their cells and
        // request them again.
        if (m_indices.find(i) != m_indices.end())
            continue;
        updateCellAtIndex(i);
    }
}

// The lookup of the cell under a touch: top-down tables take the point as a cell origin.
CCTableViewCell* CCTableView::cellAtWorldPoint(CCPoint worldPoint) {
    // Only cells seen through the view: a point beside the table is over no cell, even when
    // its height matches a row.
    if (!getContainer() || !getViewRect().containsPoint(worldPoint))
        return nullptr;
    CCPoint point = getContainer()->convertToNodeSpace(worldPoint);
    // Lowers the point by one cell height, which indexFromOffset takes off again when it mirrors.
    // In content 200 high with rows of 40, a touch at y 150 becomes 110, then 200 - 110 - 40 = 50,
    // inside row 1, which spans 40 to 80.
    if (m_eVordering == kCCTableViewFillTopDown &&
        getDirection() != kCCScrollViewDirectionHorizontal)
        point.y -= cellSizeForTable().height;
    int index = indexFromOffset(point);
    return index < 0 ? nullptr : cellAtIndex((unsigned int)index);
}

bool CCTableView::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (!isVisible() || !getContainer())
        return false;
    bool touchResult = CCScrollView::ccTouchBegan(touch, event);
    if (m_pTouches->count() == 1) {
        // A touch that the scroll view refused picks no cell.
        m_pTouchedCell = touchResult ? cellAtWorldPoint(touch->getLocation()) : nullptr;
        if (m_pTouchedCell)
            cellEvent(kTableCellHighLight, m_pTouchedCell);
    } else if (m_pTouchedCell) {
        // A further finger ends the tap: the highlight is withdrawn and no touched event follows.
        cellEvent(kTableCellUnhighLight, m_pTouchedCell);
        m_pTouchedCell = nullptr;
    }
    return touchResult;
}

void CCTableView::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    CCScrollView::ccTouchMoved(touch, event);
    // Once the touch counts as a drag the cell is let go, so lifting the finger later does not
    // report a tap.
    if (m_pTouchedCell && isTouchMoved()) {
        cellEvent(kTableCellUnhighLight, m_pTouchedCell);
        m_pTouchedCell = nullptr;
    }
}

void CCTableView::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    if (!isVisible())
        return;
    if (m_pTouchedCell) {
        CCTableViewCell* cell = m_pTouchedCell;
        // Cleared before the handlers run, so a reload or recycling inside them finds no touch in
        // progress.
        m_pTouchedCell = nullptr;
        // A tap counts when it ends inside the table.
        CCRect bb = boundingBox();
        // The bounding box is in the parent's space, while the touch location it is compared with
        // is in world coordinates.
        if (m_pParent)
            bb.origin = m_pParent->convertToWorldSpace(bb.origin);
        if (bb.containsPoint(touch->getLocation())) {
            // A handler may reload the table or drop the cell; the extra reference keeps it valid
            // for both events.
            cell->retain();
            cellEvent(kTableCellUnhighLight, cell);
            cellEvent(kTableCellTouched, cell);
            cell->release();
        }
    }
    CCScrollView::ccTouchEnded(touch, event);
}

void CCTableView::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    CCScrollView::ccTouchCancelled(touch, event);
    // A cancelled touch takes back the highlight but reports no tap.
    if (m_pTouchedCell) {
        cellEvent(kTableCellUnhighLight, m_pTouchedCell);
        m_pTouchedCell = nullptr;
    }
}

NS_CC_END
