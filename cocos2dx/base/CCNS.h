// Geometry from the text forms property lists use: "{x,y}", "{w,h}", "{{x,y},{w,h}}".
#ifndef __CC_NS_H__
#define __CC_NS_H__

#include "CCGeometry.h"

NS_CC_BEGIN

// Each returns zero when the text is not of the expected form.
CCRect CCRectFromString(const char* pszContent);
CCPoint CCPointFromString(const char* pszContent);
CCSize CCSizeFromString(const char* pszContent);

NS_CC_END

#endif
