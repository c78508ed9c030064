#include <gtest/gtest.h>

#include "engine/render/GeometryStrings.h"

using namespace vm;

TEST(GeometryStrings, PointsAndSizesNeedExactlyTwoPartsInOneBracePair) {
    struct Case {
        const char* text;
        Point want;
    } cases[] = {
        {"{3,4}", {3, 4}},
        {"{-1.5,0.25}", {-1.5f, 0.25f}},
        {" { 7 , 8 } ", {7, 8}},
        {"{1,2}tail", {1, 2}},
        {"", {0, 0}},
        {"3,4", {0, 0}},           // no braces
        {"{3,4", {0, 0}},          // no closing brace
        {"}3,4{", {0, 0}},         // closing before opening
        {"{3}", {0, 0}},           // one part
        {"{3,4,5}", {0, 0}},       // three parts
        {"{,4}", {0, 0}},          // empty part
        {"{3,}", {0, 0}},
        {"{{3,4}", {0, 0}},        // a further brace inside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pointFromString(c.text), c.want) << c.text;
        Size size = sizeFromString(c.text);
        EXPECT_EQ(size, Size(c.want.x, c.want.y)) << c.text;
    }
}

TEST(GeometryStrings, RectanglesSplitAfterThePointPart) {
    struct Case {
        const char* text;
        Rect want;
    } cases[] = {
        {"{{2,4},{10,20}}", Rect(2, 4, 10, 20)},
        {"{{0.5,-3},{1e1,2}}", Rect(0.5f, -3, 10, 2)},
        {"{ {1,2} , {3,4} }", Rect(1, 2, 3, 4)},
        {"{{1,2},{3,4}}}}", Rect(1, 2, 3, 4)},  // cut at the third closing brace
        {"{{1,2}{3,4}}", Rect()},               // no comma between the parts
        {"{{1,2},{3}}", Rect()},                // bad size part
        {"{{1},{3,4}}", Rect()},                // bad point part
        {"{1,2,3,4}", Rect()},
        {"{{1,2},{3,4}", Rect()},               // only two closing braces
        {"", Rect()},
    };
    for (const Case& c : cases) EXPECT_EQ(rectFromString(c.text), c.want) << c.text;
}
