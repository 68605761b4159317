// In-memory XML parse for curve fixtures.
#include "CurveFromXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace TestSupport {

std::unique_ptr<Tavrin::Curve> curveFromXml(std::string const& text)
{
    xmlDocPtr document = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, 0);
    if (document == nullptr)
        return nullptr;
    // The factory reads nodes owned by the document, so the document is freed only afterwards, and
    // the curve must not point into it.
    std::unique_ptr<Tavrin::Curve> curve(Tavrin::Curve::loadFromXml(xmlDocGetRootElement(document)));
    xmlFreeDoc(document);
    return curve;
}

} // namespace TestSupport
