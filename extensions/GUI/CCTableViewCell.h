// One row (or column) of a table view: a node that knows its index; reset when recycled.
#ifndef __CCTABLEVIEWCELL_H__
#define __CCTABLEVIEWCELL_H__

#include "CCArray.h"
#include "CCNode.h"

NS_CC_BEGIN

class CCTableViewCell : public CCNode {
public:
    CCTableViewCell() : m_uIdx(CC_INVALID_INDEX), m_uObjectID(CC_INVALID_INDEX) {}
    static CCTableViewCell* create();

    unsigned int getIdx() const { return m_uIdx; }
    void setIdx(unsigned int idx) { m_uIdx = idx; }
    // Forgets the index (the cell is back in the reuse queue).
    void reset() { m_uIdx = CC_INVALID_INDEX; }
    unsigned int getObjectID() const { return m_uObjectID; }
    void setObjectID(unsigned int id) { m_uObjectID = id; }

private:
    unsigned int m_uIdx;
    unsigned int m_uObjectID;
};

NS_CC_END

#endif
