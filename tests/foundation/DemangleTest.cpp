/*
 * Checks that types are named the way source code writes them, whether asked for by type or by a
 * mangled name. The first tests start from types, with standard strings shortened to their usual
 * name, and the later ones pass text straight to demangle_name, including names it cannot read or
 * hold in full.
 */
#include "foundation/stdext/demangle.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/Color.h"
#include "foundation/Const.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Size.h"

namespace stdext
{
// Sits in a namespace and takes a global class as argument, so one name covers both a qualified
// template and an unqualified parameter.
template <class T> class holder_for_test
{
};
} // namespace stdext

// Kept out of the unnamed namespace below, which would otherwise become part of its name.
class WidgetForTest
{
};

namespace
{

TEST(Demangle, TypeNamesReadAsInSource)
{
    EXPECT_EQ(stdext::type_name<Color>(), "Color");
    EXPECT_EQ(stdext::type_name<TRect<int>>(), "TRect<int>");
    EXPECT_EQ(stdext::type_name<TSize<int>>(), "TSize<int>");
    EXPECT_EQ(stdext::type_name<TPoint<int>>(), "TPoint<int>");
    EXPECT_EQ(stdext::type_name<int>(), "int");
    EXPECT_EQ(stdext::type_name<unsigned int>(), "unsigned int");
    EXPECT_EQ(stdext::type_name<bool>(), "bool");
    EXPECT_EQ(stdext::type_name<float>(), "float");
    EXPECT_EQ(stdext::type_name<unsigned char>(), "unsigned char");
    EXPECT_EQ(stdext::type_name<unsigned short>(), "unsigned short");
    EXPECT_EQ(stdext::type_name<unsigned long long>(), "unsigned long long");
    EXPECT_EQ(stdext::type_name<Fw::LogLevel>(), "Fw::LogLevel");
    EXPECT_EQ(stdext::type_name<stdext::holder_for_test<WidgetForTest>>(), "stdext::holder_for_test<WidgetForTest>");
    EXPECT_EQ(stdext::type_name<std::function<void()>>(), "std::function<void ()>");
    EXPECT_EQ(stdext::class_name<WidgetForTest>(), "WidgetForTest");
}

TEST(Demangle, StandardStringIsNamedPlainly)
{
    EXPECT_EQ(stdext::type_name<std::string>(), "std::string");
    // The default allocator is spelled out and a blank stands between the closing brackets; only
    // the string itself is shortened.
    EXPECT_EQ(stdext::type_name<std::vector<std::string>>(), "std::vector<std::string, std::allocator<std::string> >");
}

TEST(Demangle, CompilerNamesOfTheProgramsTypes)
{
    EXPECT_STREQ(stdext::demangle_name(typeid(TRect<int>).name()), "TRect<int>");
    EXPECT_STREQ(stdext::demangle_name(typeid(std::string).name()), "std::string");
    EXPECT_STREQ(stdext::demangle_name("j"), "unsigned int");
    EXPECT_STREQ(stdext::demangle_name("Ss"), "std::string");
    // In the mangled form each number is the length of the name after it: 6 for stdext, 17 for
    // shared_object_ptr and 8 for UIWidget.
    EXPECT_STREQ(stdext::demangle_name("N6stdext17shared_object_ptrI8UIWidgetEE"),
                 "stdext::shared_object_ptr<UIWidget>");
}

TEST(Demangle, UnreadableNameComesBackAsGiven)
{
    EXPECT_STREQ(stdext::demangle_name("not a mangled name"), "not a mangled name");
}

TEST(Demangle, OverlongNameIsCutToTheBuffer)
{
    const std::string name(1500, 'q');
    // Of 1500 characters the first 1023 are kept and the rest is dropped without an error.
    EXPECT_EQ(std::string(stdext::demangle_name(name.c_str())), name.substr(0, 1023));
}

} // namespace
