/*
 * Reads a property list by walking the tinyxml2 tree recursively, and writes one by walking the
 * containers the same way. Reader turns an element into an object that its caller owns, and a null
 * from any level unwinds the whole parse, releasing the half-built containers on the way. The two
 * directions are not symmetric: numbers, booleans and integer dictionary keys are written from
 * their own types but come back as strings.
 */
#include "CCPlistParser.h"

#include <tinyxml2.h>

#include <cstring>

#include "CCArray.h"
#include "CCBool.h"
#include "CCCommon.h"
#include "CCDictionary.h"
#include "CCDouble.h"
#include "CCFloat.h"
#include "CCInteger.h"
#include "CCString.h"

NS_CC_BEGIN

namespace {

// Deeper nesting than this is refused rather than followed (outside files).
const int kMaxDepth = 128;

struct Reader {
    std::string what;
    std::string error;

    // Keeps the first reason and returns null, so a caller can report and bail out in one
    // statement.
    CCObject* fail(const std::string& why) {
        if (error.empty())
            error = why;
        return nullptr;
    }

    static const char* textOf(const tinyxml2::XMLElement* e) {
        const char* t = e->GetText();
        // GetText gives null for an element without text, such as <string/>, which counts as an
        // empty string here.
        return t ? t : "";
    }

    // Returns a retained object or null.
    CCObject* value(const tinyxml2::XMLElement* e, int depth) {
        // The root value has depth 0, so depth 128 is still read and 129 is refused; this bounds
        // the recursion on the call stack.
        if (depth > kMaxDepth)
            return fail("nesting too deep");
        const char* name = e->Name();
        if (strcmp(name, "dict") == 0)
            return dict(e, depth);
        if (strcmp(name, "array") == 0)
            return array(e, depth);
        if (strcmp(name, "string") == 0 || strcmp(name, "date") == 0 || strcmp(name, "data") == 0 ||
            strcmp(name, "integer") == 0 || strcmp(name, "real") == 0) {
            return new CCString(textOf(e));
        }
        if (strcmp(name, "true") == 0)
            return new CCString("1");
        if (strcmp(name, "false") == 0)
            return new CCString("0");
        return fail(std::string("unknown element <") + name + ">");
    }

    CCObject* dict(const tinyxml2::XMLElement* e, int depth) {
        CCDictionary* d = new CCDictionary();
        // Children come in key and value pairs, and one pass consumes a pair: k is the key, v the
        // sibling after it. Setting k to v at the end lets the loop step move on to the next key.
        // With key a, string 1, key b, the second pass starts at b and fails because no value
        // follows.
        for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k;
             k = k->NextSiblingElement()) {
            if (strcmp(k->Name(), "key") != 0) {
                d->release();
                return fail(std::string("<") + k->Name() + "> where a <key> was expected");
            }
            const tinyxml2::XMLElement* v = k->NextSiblingElement();
            if (!v) {
                d->release();
                return fail(std::string("key \"") + textOf(k) + "\" has no value");
            }
            CCObject* o = value(v, depth + 1);
            if (!o) {
                d->release();
                // The nested call has already recorded its reason, so fail is not called again.
                return nullptr;
            }
            d->setObject(o, std::string(textOf(k)));
            // The dictionary holds its own reference now; keeping this one would leak the value.
            o->release();
            k = v;
        }
        return d;
    }

    CCObject* array(const tinyxml2::XMLElement* e, int depth) {
        CCArray* a = new CCArray();
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c;
             c = c->NextSiblingElement()) {
            CCObject* o = value(c, depth + 1);
            if (!o) {
                // Releasing the array also releases the elements added so far.
                a->release();
                return nullptr;
            }
            a->addObject(o);
            o->release();
        }
        return a;
    }
};

// Appends the element for o to parent and recurses into containers. A null object or one of a type
// not tested here adds nothing. The depth limit matches the reader's and also ends the recursion
// for a container that holds itself.
void writeValue(tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* parent, CCObject* o, int depth) {
    if (depth > kMaxDepth)
        return;
    if (CCDictionary* d = dynamic_cast<CCDictionary*>(o)) {
        tinyxml2::XMLElement* e = doc.NewElement("dict");
        parent->InsertEndChild(e);
        CCDictElement* el = nullptr;
        CCDICT_FOREACH(d, el) {
            tinyxml2::XMLElement* k = doc.NewElement("key");
            // Integer keys are written in decimal, because a key element holds text: 42 becomes
            // <key>42</key>, and reading it back gives the string key "42".
            if (d->m_eDictType == CCDictionary::kCCDictInt) {
                k->SetText(std::to_string((long long)el->getIntKey()).c_str());
            } else {
                k->SetText(el->getStrKey());
            }
            e->InsertEndChild(k);
            writeValue(doc, e, el->getObject(), depth + 1);
        }
    } else if (CCArray* a = dynamic_cast<CCArray*>(o)) {
        tinyxml2::XMLElement* e = doc.NewElement("array");
        parent->InsertEndChild(e);
        CCObject* c = nullptr;
        CCARRAY_FOREACH(a, c) {
            writeValue(doc, e, c, depth + 1);
        }
    } else if (CCString* s = dynamic_cast<CCString*>(o)) {
        tinyxml2::XMLElement* e = doc.NewElement("string");
        e->SetText(s->getCString());
        parent->InsertEndChild(e);
    } else if (CCInteger* i = dynamic_cast<CCInteger*>(o)) {
        tinyxml2::XMLElement* e = doc.NewElement("integer");
        e->SetText(i->getValue());
        parent->InsertEndChild(e);
    } else if (CCFloat* f = dynamic_cast<CCFloat*>(o)) {
        tinyxml2::XMLElement* e = doc.NewElement("real");
        e->SetText(f->getValue());
        parent->InsertEndChild(e);
    } else if (CCDouble* dd = dynamic_cast<CCDouble*>(o)) {
        tinyxml2::XMLElement* e = doc.NewElement("real");
        e->SetText(dd->getValue());
        parent->InsertEndChild(e);
    } else if (CCBool* b = dynamic_cast<CCBool*>(o)) {
        parent->InsertEndChild(doc.NewElement(b->getValue() ? "true" : "false"));
    }
}

}  // namespace

CCObject* ccParsePlist(const char* data, size_t size, const std::string& what) {
    tinyxml2::XMLDocument doc;
    // The error text comes from doc only when there was data to parse.
    if (!data || doc.Parse(data, size) != tinyxml2::XML_SUCCESS) {
        CCLog("property list %s does not parse: %s", what.c_str(),
              data ? doc.ErrorStr() : "no data");
        return nullptr;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    // The first child element of <plist> is taken as the value; later siblings are ignored.
    if (!root || strcmp(root->Name(), "plist") != 0 || !root->FirstChildElement()) {
        CCLog("property list %s has no <plist> root with a value", what.c_str());
        return nullptr;
    }
    Reader reader;
    reader.what = what;
    CCObject* result = reader.value(root->FirstChildElement(), 0);
    if (!result)
        CCLog("property list %s is malformed: %s", what.c_str(), reader.error.c_str());
    return result;
}

// Builds the declaration, the document type and the <plist> root, then hangs the value below it. A
// null root leaves <plist> empty, which ccParsePlist refuses.
std::string ccWritePlist(CCObject* root) {
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    doc.InsertEndChild(
        doc.NewUnknown("DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\""));
    tinyxml2::XMLElement* plist = doc.NewElement("plist");
    plist->SetAttribute("version", "1.0");
    doc.InsertEndChild(plist);
    writeValue(doc, plist, root, 0);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating NUL, so one is taken off to keep it out of the string.
    return std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
}

NS_CC_END
