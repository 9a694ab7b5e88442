// A scroll view that shows a long list of equal-kind cells: only the cells inside the view
// exist, the others go to a reuse queue (dequeueCell) as they scroll out. Cells come from a
// data source, native or script handlers; touches, highlights and recycling go to a delegate.
#ifndef __CCTABLEVIEW_H__
#define __CCTABLEVIEW_H__

#include <deque>
#include <set>
#include <vector>

#include "CCScrollView.h"
#include "CCTableViewCell.h"

NS_CC_BEGIN

typedef enum : int {
    kCCTableViewFillTopDown = 0,
    kCCTableViewFillBottomUp
} CCTableViewVerticalFillOrder;

class CCTableView;

class CCTableViewDataSource {
public:
    virtual ~CCTableViewDataSource() {}
    virtual CCSize tableCellSizeForIndex(CCTableView* table, unsigned int idx) {
        CC_UNUSED_PARAM(idx);
        return cellSizeForTable(table);
    }
    virtual CCSize cellSizeForTable(CCTableView* table) {
        CC_UNUSED_PARAM(table);
        return CCSizeZero;
    }
    virtual CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned int idx) = 0;
    virtual unsigned int numberOfCellsInTableView(CCTableView* table) = 0;
};

class CCTableViewDelegate : public CCScrollViewDelegate {
public:
    virtual void tableCellTouched(CCTableView* table, CCTableViewCell* cell) = 0;
    virtual void tableCellHighlight(CCTableView*, CCTableViewCell*) {}
    virtual void tableCellUnhighlight(CCTableView*, CCTableViewCell*) {}
    virtual void tableCellWillRecycle(CCTableView*, CCTableViewCell*) {}
};

class CCTableView : public CCScrollView, public CCScrollViewDelegate {
public:
    // Script handler kinds (registerScriptHandler(handler, kind)).
    enum {
        kTableViewScroll = kScrollViewScroll,
        kTableViewZoom = kScrollViewZoom,
        kTableCellTouched,
        kTableCellHighLight,
        kTableCellUnhighLight,
        kTableCellWillRecycle,
        kTableCellSizeForIndex,  // (table, idx) -> width, height
        kTableCellSizeAtIndex,   // (table, idx) -> the cell at idx
        kNumberOfCellsInTableView,
    };

    CCTableView();
    virtual ~CCTableView();

    static CCTableView* create(CCTableViewDataSource* dataSource, CCSize size);
    static CCTableView* create(CCTableViewDataSource* dataSource, CCSize size, CCNode* container);
    // A table for script handlers (no native data source).
    static CCTableView* create(CCSize size);
    virtual bool initWithViewSize(CCSize size, CCNode* container = nullptr);

    CCTableViewDataSource* getDataSource() { return m_pDataSource; }
    void setDataSource(CCTableViewDataSource* source) { m_pDataSource = source; }
    CCTableViewDelegate* getDelegate() { return m_pTableViewDelegate; }
    void setDelegate(CCTableViewDelegate* delegate) { m_pTableViewDelegate = delegate; }

    void setVerticalFillOrder(CCTableViewVerticalFillOrder order);
    CCTableViewVerticalFillOrder getVerticalFillOrder() { return m_eVordering; }

    // Updates, inserts or removes the cell of one index (the data source already changed).
    void updateCellAtIndex(unsigned int idx);
    void insertCellAtIndex(unsigned int idx);
    void removeCellAtIndex(unsigned int idx);
    // Recycles every cell and asks the data source again.
    void reloadData();
    // A cell from the reuse queue, or null.
    CCTableViewCell* dequeueCell();
    // The visible cell of an index, or null.
    CCTableViewCell* cellAtIndex(unsigned int idx);
    // The index of the cell whose slot holds the container-space point, or -1. Top-down
    // tables count from the top: the point is taken as the origin of a cell of the table's
    // cell size, the way the touch lookup passes it.
    int indexFromOffset(CCPoint offset);
    // The container-space origin of an index's cell.
    CCPoint offsetFromIndex(unsigned int idx);
    // The visible cell under a world point, or null: the lookup the table makes for touches.
    CCTableViewCell* cellAtWorldPoint(CCPoint worldPoint);
    // The size the data source gives for the whole table (its uniform cell size).
    CCSize cellSizeForTable();
    // Cells alive: visible ones and the reuse queue.
    unsigned int usedCellCount() const { return (unsigned int)m_cellsUsed.size(); }
    unsigned int freedCellCount() const { return (unsigned int)m_cellsFreed.size(); }

    virtual void scrollViewDidScroll(CCScrollView* view);
    virtual void scrollViewDidZoom(CCScrollView* view) { CC_UNUSED_PARAM(view); }

    virtual bool ccTouchBegan(CCTouch* touch, CCEvent* event);
    virtual void ccTouchMoved(CCTouch* touch, CCEvent* event);
    virtual void ccTouchEnded(CCTouch* touch, CCEvent* event);
    virtual void ccTouchCancelled(CCTouch* touch, CCEvent* event);

protected:
    unsigned int numberOfCells();
    CCSize cellSizeAt(unsigned int idx);
    CCTableViewCell* cellFromSource(unsigned int idx);
    void cellEvent(int kind, CCTableViewCell* cell);
    int indexFromPosition(float position);
    void moveCellOutOfSight(CCTableViewCell* cell);
    void setIndexForCell(unsigned int index, CCTableViewCell* cell);
    void addCellIfNecessary(CCTableViewCell* cell);
    void updateCellPositions();
    void updateContentSize();

    CCTableViewVerticalFillOrder m_eVordering;
    std::set<unsigned int> m_indices;
    std::vector<float> m_vCellsPositions;
    std::vector<CCTableViewCell*> m_cellsUsed;  // retained, sorted by index
    std::deque<CCTableViewCell*> m_cellsFreed;  // retained
    CCTableViewDataSource* m_pDataSource;
    CCTableViewDelegate* m_pTableViewDelegate;
    CCTableViewCell* m_pTouchedCell;
    CCScrollViewDirection m_eOldDirection;
    unsigned int m_uCellCount;
};

NS_CC_END

#endif
