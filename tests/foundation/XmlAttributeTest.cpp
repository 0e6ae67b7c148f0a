/*
 * Checks that numbers and strings set as attributes of a TinyXML element read back as text, and
 * that one name keeps one value.
 */
#include "foundation/stdext/xml.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Walks the element's attribute list, so a second entry of the same name is counted, which a
// lookup by name would not reveal.
int attributeCount(const TiXmlElement& element)
{
    int count = 0;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
        ++count;
    return count;
}

TEST(XmlAttribute, WritesAnIntegerAsText)
{
    TiXmlElement element("house");
    stdext::setAttributeValue(element, "houseid", 42);
    stdext::setAttributeValue(element, "rent", -7);
    ASSERT_NE(element.Attribute("houseid"), nullptr);
    EXPECT_STREQ(element.Attribute("houseid"), "42");
    EXPECT_STREQ(element.Attribute("rent"), "-7");
}

TEST(XmlAttribute, WritingTheSameNameAgainReplacesTheValue)
{
    TiXmlElement element("spawn");
    stdext::setAttributeValue(element, "radius", 3);
    stdext::setAttributeValue(element, "radius", 5);
    EXPECT_EQ(attributeCount(element), 1);
    EXPECT_STREQ(element.Attribute("radius"), "5");
}

TEST(XmlAttribute, WritesTextAsItIs)
{
    TiXmlElement element("town");
    stdext::setAttributeValue(element, "name", std::string("Port & Bay 2"));
    // The ampersand stays raw in the element, not as an entity.
    EXPECT_STREQ(element.Attribute("name"), "Port & Bay 2");
}

} // namespace
