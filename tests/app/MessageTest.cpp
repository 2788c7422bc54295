/*
 * Builds messages in memory and checks adding, finding, replacing, removing, copying and nesting
 * through status codes and the values read back. Tests that must show a message unchanged or equal
 * to another compare flattened bytes from Flat, and tests about which fields exist, and in what
 * order, read them with FieldNames. Nested builds the deep messages for the nesting limit. The
 * tests share no state, but within a test the steps build on each other, so reordering them
 * changes the indexes and statuses that later lines expect.
 */
#include <Message.h>
#include <Rect.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The buffer is sized with FlattenedSize before Flatten fills it. A failure is only recorded, not
// fatal, because a function that returns a value cannot use the ASSERT macros.
std::vector<char> Flat(const BMessage& message)
{
    std::vector<char> data(size_t(message.FlattenedSize()));
    EXPECT_EQ(message.Flatten(data.data(), ssize_t(data.size())), B_OK);
    return data;
}

// The index passed to GetInfo counts only fields of the requested type, so with fields a, b, c, d
// where a and c are int32, asking for B_INT32_TYPE yields a at 0 and c at 1. The first index past
// the end fails and ends the loop. Names are copied into strings, so the result does not depend on
// the message staying alive.
std::vector<std::string> FieldNames(const BMessage& message, type_code type = B_ANY_TYPE)
{
    std::vector<std::string> names;
    const char* name;
    type_code found;
    for (int32 i = 0; message.GetInfo(type, i, &name, &found) == B_OK; i++)
        names.push_back(name);
    return names;
}

// A message nested `depth` levels deep: each level holds the next under "inner".
BMessage Nested(int depth)
{
    // Braces are needed here: with parentheses the line would declare a function taking a uint32
    // named depth.
    BMessage message{uint32(depth)};
    if (depth > 0) {
        // Nested(2) gives a message with what 2 holding one with what 1, which holds an empty one
        // with what 0. So Nested(n) has n messages below the top one.
        BMessage inner = Nested(depth - 1);
        // The recursion runs this check once per level, so the depth in the output tells which
        // level failed.
        EXPECT_EQ(message.AddMessage("inner", &inner), B_OK) << depth;
    }
    return message;
}

} // namespace

// Each integer is too large for the next narrower type, so a value stored or read at the wrong
// width would not compare equal. The fractions 72.5 and 0.125 are exact in binary, which lets the
// floating-point checks use plain equality.
TEST(Message, EveryTypeIsFoundInBothForms)
{
    BMessage message(0x6F6B6F6B);
    ASSERT_EQ(message.AddBool("bool", true), B_OK);
    ASSERT_EQ(message.AddInt8("int8", -8), B_OK);
    ASSERT_EQ(message.AddInt16("int16", -1600), B_OK);
    ASSERT_EQ(message.AddInt32("int32", -320000), B_OK);
    ASSERT_EQ(message.AddInt64("int64", -6400000000LL), B_OK);
    ASSERT_EQ(message.AddFloat("float", 72.5f), B_OK);
    ASSERT_EQ(message.AddDouble("double", 0.125), B_OK);
    ASSERT_EQ(message.AddString("string", "text"), B_OK);
    ASSERT_EQ(message.AddPoint("point", BPoint(3, 4)), B_OK);
    ASSERT_EQ(message.AddRect("rect", BRect(0, 0, 612, 792)), B_OK);
    EXPECT_EQ(message.what, 0x6F6B6F6Bu);

    EXPECT_TRUE(message.FindBool("bool"));
    EXPECT_EQ(message.FindInt8("int8"), -8);
    EXPECT_EQ(message.FindInt16("int16"), -1600);
    EXPECT_EQ(message.FindInt32("int32"), -320000);
    EXPECT_EQ(message.FindInt64("int64"), -6400000000LL);
    EXPECT_EQ(message.FindFloat("float"), 72.5f);
    EXPECT_EQ(message.FindDouble("double"), 0.125);
    EXPECT_STREQ(message.FindString("string"), "text");
    EXPECT_EQ(message.FindPoint("point"), BPoint(3, 4));
    EXPECT_EQ(message.FindRect("rect"), BRect(0, 0, 612, 792));

    // The numeric outputs start at values other than the expected ones, so a find that returned
    // B_OK without writing would be caught.
    bool flag = false;
    int8 i8 = 0;
    int16 i16 = 0;
    int32 i32 = 0;
    int64 i64 = 0;
    float f = 0;
    double d = 0;
    const char* s = nullptr;
    BPoint point;
    BRect rect;
    EXPECT_EQ(message.FindBool("bool", &flag), B_OK);
    EXPECT_EQ(message.FindInt8("int8", &i8), B_OK);
    // Some of these calls pass index 0 and others leave it out, so both overloads are covered.
    EXPECT_EQ(message.FindInt16("int16", 0, &i16), B_OK);
    EXPECT_EQ(message.FindInt32("int32", &i32), B_OK);
    EXPECT_EQ(message.FindInt64("int64", 0, &i64), B_OK);
    EXPECT_EQ(message.FindFloat("float", &f), B_OK);
    EXPECT_EQ(message.FindDouble("double", &d), B_OK);
    EXPECT_EQ(message.FindString("string", &s), B_OK);
    EXPECT_EQ(message.FindPoint("point", &point), B_OK);
    EXPECT_EQ(message.FindRect("rect", 0, &rect), B_OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(i8, -8);
    EXPECT_EQ(i16, -1600);
    EXPECT_EQ(i32, -320000);
    EXPECT_EQ(i64, -6400000000LL);
    EXPECT_EQ(f, 72.5f);
    EXPECT_EQ(d, 0.125);
    EXPECT_STREQ(s, "text");
    EXPECT_EQ(point, BPoint(3, 4));
    EXPECT_EQ(rect, BRect(0, 0, 612, 792));

    EXPECT_TRUE(message.HasBool("bool"));
    EXPECT_TRUE(message.HasString("string", 0));
    EXPECT_TRUE(message.HasRect("rect"));
    // The field has one item, so index 1 is already past its end.
    EXPECT_FALSE(message.HasRect("rect", 1));
    EXPECT_FALSE(message.HasInt32("int64")) << "Has asks for the type as well as the name";
    // Ten adds under ten different names make ten fields; asking for one type counts only the
    // fields of that type.
    EXPECT_EQ(message.CountNames(B_ANY_TYPE), 10);
    EXPECT_EQ(message.CountNames(B_INT32_TYPE), 1);
}

TEST(Message, MissingItemsGiveAnErrorOrAZeroValue)
{
    BMessage message;
    message.AddInt32("copies", 2);
    message.AddInt32("copies", 3);

    // 99 is not stored anywhere in the message, so reading 3 afterwards proves the find wrote it.
    int32 value = 99;
    EXPECT_EQ(message.FindInt32("copies", 1, &value), B_OK);
    EXPECT_EQ(value, 3);
    // Items are numbered from 0, so with two copies index 2 is the first bad one.
    EXPECT_EQ(message.FindInt32("copies", 2, &value), B_BAD_INDEX);
    EXPECT_EQ(message.FindInt32("copies", -1, &value), B_BAD_INDEX);
    EXPECT_EQ(message.FindInt32("pages", &value), B_NAME_NOT_FOUND);
    int64 wide = 0;
    // A name that exists with another type is told apart from a name that does not exist, and an
    // int32 is not widened to fit an int64 request.
    EXPECT_EQ(message.FindInt64("copies", &wide), B_BAD_TYPE);
    EXPECT_EQ(value, 3) << "a failed find leaves the output alone";

    // The forms that return the value carry no status: 0, null, false or an invalid rectangle
    // stands for a missing item. Where 0 could also be a stored value, only the status form or a
    // Has call tells the two apart.
    EXPECT_EQ(message.FindInt32("copies", 2), 0);
    EXPECT_EQ(message.FindInt64("copies"), 0);
    EXPECT_EQ(message.FindString("copies"), nullptr);
    EXPECT_FALSE(message.FindRect("paper_rect").IsValid());
    EXPECT_EQ(message.FindPoint("origin"), BPoint(0, 0));
    EXPECT_FALSE(message.FindBool("copies"));

    const void* data;
    ssize_t size = 0;
    // B_ANY_TYPE turns off the type match, so the raw bytes of the second int32 come back with
    // their size of 4.
    ASSERT_EQ(message.FindData("copies", B_ANY_TYPE, 1, &data, &size), B_OK);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(message.FindData(nullptr, B_ANY_TYPE, &data, &size), B_BAD_VALUE);
}

TEST(Message, AddingAnotherTypeUnderANameChangesNothing)
{
    BMessage message;
    message.AddInt64("copies", 5);
    message.AddString("title", "report");
    // Taken before the refused calls, so the comparison below also catches a partial change that
    // no typed find would show.
    std::vector<char> before = Flat(message);

    // The first item fixes a field's type. Neither a narrower integer nor raw bytes may join it,
    // and replacing is held to the same rule.
    EXPECT_EQ(message.AddInt32("copies", 1), B_BAD_TYPE);
    EXPECT_EQ(message.AddData("copies", B_RAW_TYPE, "x", 1), B_BAD_TYPE);
    EXPECT_EQ(message.AddRect("title", BRect(0, 0, 1, 1)), B_BAD_TYPE);
    EXPECT_EQ(message.ReplaceInt32("copies", 1), B_BAD_TYPE);
    EXPECT_EQ(Flat(message), before);
    EXPECT_FALSE(message.HasInt32("copies"));
    EXPECT_EQ(message.FindInt64("copies"), 5);
}

TEST(Message, ArgumentsThatCannotMakeAnItemAreRefused)
{
    BMessage message;
    // The final true makes this a fixed-size field, and its first item sets that size to 4 bytes.
    // The 3-byte add and the 6-byte replace below are refused because of it.
    message.AddData("block", four_char_code("BLCK"), "abcd", 4, true);
    // One byte over the longest name allowed; the 255-byte name further down is the last that
    // fits.
    const std::string longName(256, 'n');
    // The calls run in order while the array is being initialised, all on the same message, so the
    // loop only compares statuses already collected. The oversized item claims 65 << 20 = 68157440
    // bytes but points at a one-character string, so it has to be refused before its data is read.
    struct Case {
        const char* what;
        status_t status;
    } cases[] = {
        {"null name", message.AddInt32(nullptr, 1)},
        {"empty name", message.AddInt32("", 1)},
        {"name over 255 bytes", message.AddInt32(longName.c_str(), 1)},
        {"null string", message.AddString("s", nullptr)},
        {"null message", message.AddMessage("m", nullptr)},
        {"int32 of 3 bytes", message.AddData("i", B_INT32_TYPE, "abc", 3)},
        {"string without NUL", message.AddData("s", B_STRING_TYPE, "abc", 3, false)},
        {"message from garbage", message.AddData("m", B_MESSAGE_TYPE, "garbage!", 8, false)},
        {"any type", message.AddData("a", B_ANY_TYPE, "a", 1)},
        {"negative size", message.AddData("r", B_RAW_TYPE, "a", -1)},
        {"fixed-size field, other size",
         message.AddData("block", four_char_code("BLCK"), "abc", 3)},
        {"empty fixed-size item", message.AddData("e", B_RAW_TYPE, "", 0, true)},
        {"item over the size limit", message.AddData("r", B_RAW_TYPE, "a", ssize_t(65) << 20)},
        {"replace with other size",
         message.ReplaceData("block", four_char_code("BLCK"), 0, "abcdef", 6)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status, B_BAD_VALUE) << c.what;
    // None of the refused adds may leave a field behind, not even an empty one.
    EXPECT_EQ(FieldNames(message), std::vector<std::string>{"block"});
    std::string longest(255, 'n');
    EXPECT_EQ(message.AddInt32(longest.c_str(), 1), B_OK);
    // A null pointer is accepted when the size is 0 and the field is variable-size; the fixed-size
    // case above refuses an empty item.
    EXPECT_EQ(message.AddData("empty", B_RAW_TYPE, nullptr, 0, false), B_OK);
}

TEST(Message, ReplaceChecksNameTypeAndIndex)
{
    BMessage message;
    message.AddString("names", "first");
    message.AddString("names", "second");
    message.AddString("names", "third");
    message.AddFloat("scaling", 100);

    EXPECT_EQ(message.ReplaceFloat("scaling", 72), B_OK);
    EXPECT_EQ(message.FindFloat("scaling"), 72);
    // A variable-size item changes length; its neighbours stay whole.
    EXPECT_EQ(message.ReplaceString("names", 1, "a much longer second"), B_OK);
    // Item 1 has just grown from 6 to 20 characters and item 0 now shrinks from 5 to 1, so the
    // items behind are shifted both ways before all three are read back.
    EXPECT_EQ(message.ReplaceString("names", 0, "1"), B_OK);
    EXPECT_STREQ(message.FindString("names", 0), "1");
    EXPECT_STREQ(message.FindString("names", 1), "a much longer second");
    EXPECT_STREQ(message.FindString("names", 2), "third");

    // Index 3 is one past the last item. Replacing there fails instead of appending, which the
    // HasString check at the end confirms.
    EXPECT_EQ(message.ReplaceString("names", 3, "x"), B_BAD_INDEX);
    EXPECT_EQ(message.ReplaceString("names", -1, "x"), B_BAD_INDEX);
    EXPECT_EQ(message.ReplaceFloat("scaling", 1, 1), B_BAD_INDEX);
    EXPECT_EQ(message.ReplaceInt32("copies", 1), B_NAME_NOT_FOUND);
    EXPECT_EQ(message.ReplaceInt32("scaling", 1), B_BAD_TYPE);
    EXPECT_FALSE(message.HasString("names", 3));
}

TEST(Message, ItemsOfTheSameFieldCanBeAddedAgain)
{
    // The sources passed in here come from finds on the same message, so the item must be copied
    // correctly even if adding it makes the storage grow or move. Round i appends a copy of item
    // i, which for i above 0 is the copy the round before appended.
    BMessage message;
    message.AddString("names", "a name long enough to make the buffer grow");
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(message.AddString("names", message.FindString("names", i)), B_OK);

    // Replacing one item with its neighbour moves the neighbour while it is being copied.
    BMessage list;
    // Item 0 is shorter than its replacement, so item 1, the source, has to shift to make room.
    list.AddString("list", "ab");
    list.AddString("list", "a much longer neighbour");
    list.AddString("list", "third");
    ASSERT_EQ(list.ReplaceString("list", 0, list.FindString("list", 1)), B_OK);
    // Here the source lies before the item being replaced, the opposite direction from the line
    // above.
    ASSERT_EQ(list.ReplaceString("list", 2, list.FindString("list", 0)), B_OK);
    EXPECT_STREQ(list.FindString("list", 0), "a much longer neighbour");
    EXPECT_STREQ(list.FindString("list", 1), "a much longer neighbour");
    EXPECT_STREQ(list.FindString("list", 2), "a much longer neighbour");

    // The same self-copy with fixed-size items and a raw pointer from FindData.
    message.AddInt32("copies", 7);
    for (int i = 0; i < 20; i++) {
        const void* data;
        ssize_t size;
        ASSERT_EQ(message.FindData("copies", B_INT32_TYPE, i, &data, &size), B_OK);
        ASSERT_EQ(message.AddData("copies", B_INT32_TYPE, data, size), B_OK);
    }
    // One original and 20 copies put the last item at index 20, so a 7 there has passed through
    // every copy.
    EXPECT_EQ(message.FindInt32("copies", 20), 7);
}

TEST(Message, RemovingKeepsTheOrderOfWhatRemains)
{
    BMessage message;
    message.AddInt32("a", 1);
    message.AddString("b", "one");
    message.AddString("b", "two");
    message.AddString("b", "three");
    message.AddInt32("c", 3);
    message.AddRect("d", BRect(1, 2, 3, 4));

    EXPECT_EQ(FieldNames(message), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(FieldNames(message, B_INT32_TYPE), (std::vector<std::string>{"a", "c"}));

    // Removing the middle item closes the gap: "three" moves from index 2 to 1, which is why index
    // 2 is bad two lines on.
    EXPECT_EQ(message.RemoveData("b", 1), B_OK);
    EXPECT_STREQ(message.FindString("b", 1), "three");
    EXPECT_EQ(message.RemoveData("b", 2), B_BAD_INDEX);
    EXPECT_EQ(message.RemoveName("a"), B_OK);
    EXPECT_EQ(message.RemoveName("a"), B_NAME_NOT_FOUND);
    EXPECT_EQ(message.RemoveData("a"), B_NAME_NOT_FOUND);
    EXPECT_EQ(FieldNames(message), (std::vector<std::string>{"b", "c", "d"}));

    // The last item's removal takes the field with it; the name is free for another type.
    EXPECT_EQ(message.RemoveData("c"), B_OK);
    EXPECT_EQ(message.AddString("c", "now a string"), B_OK);
    // A name that is added again goes to the end and does not get its old place back, so c now
    // follows d.
    EXPECT_EQ(FieldNames(message), (std::vector<std::string>{"b", "d", "c"}));

    type_code type = 0;
    int32 count = 0;
    EXPECT_EQ(message.GetInfo("b", &type, &count), B_OK);
    EXPECT_EQ(type, B_STRING_TYPE);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(message.GetInfo("a", &type, &count), B_NAME_NOT_FOUND);
    const char* name;
    // Three fields remain, so index 3 is past the end. A type that no field has gives the same
    // B_BAD_INDEX, even at index 0.
    EXPECT_EQ(message.GetInfo(B_ANY_TYPE, 3, &name, &type), B_BAD_INDEX);
    EXPECT_EQ(message.GetInfo(B_ANY_TYPE, -1, &name, &type), B_BAD_INDEX);
    EXPECT_EQ(message.GetInfo(B_DOUBLE_TYPE, 0, &name, &type), B_BAD_INDEX);

    message.MakeEmpty();
    EXPECT_TRUE(message.IsEmpty());
    EXPECT_EQ(message.CountNames(B_ANY_TYPE), 0);
}

TEST(Message, CopiesAreIndependent)
{
    BMessage original(four_char_code("ok__"));
    original.AddInt32("copies", 5);
    // Changes to the copy must not reach the original: neither the replaced value nor the new
    // field may show up there.
    BMessage copy(original);
    copy.ReplaceInt32("copies", 1);
    copy.AddString("extra", "x");
    EXPECT_EQ(original.FindInt32("copies"), 5);
    EXPECT_FALSE(original.HasString("extra"));
    EXPECT_EQ(copy.what, original.what);

    BMessage assigned;
    // Assignment replaces the whole content, so this field must be gone afterwards and not merged
    // with the copied ones.
    assigned.AddInt8("stale", 1);
    assigned = copy;
    EXPECT_FALSE(assigned.HasInt8("stale"));
    EXPECT_EQ(Flat(assigned), Flat(copy));
    BMessage& self = assigned;
    // Self-assignment must keep the fields; an assignment that emptied its target before copying
    // would lose them.
    assigned = self;
    EXPECT_EQ(Flat(assigned), Flat(copy));
}

TEST(Message, NestedMessagesComeBackWhole)
{
    BMessage inner(four_char_code("TRIN"));
    inner.AddString("printer_file", "/tmp/spool");
    BMessage outer;
    ASSERT_EQ(outer.AddMessage("transport", &inner), B_OK);
    // A message can hold a copy of itself as it was.
    ASSERT_EQ(outer.AddMessage("self", &outer), B_OK);
    EXPECT_TRUE(outer.HasMessage("self"));

    BMessage found;
    ASSERT_EQ(outer.FindMessage("transport", &found), B_OK);
    EXPECT_EQ(found.what, inner.what);
    EXPECT_STREQ(found.FindString("printer_file"), "/tmp/spool");
    EXPECT_EQ(outer.FindMessage("transport", 1, &found), B_BAD_INDEX);

    // Replacing the outer transport must not touch the older one inside "self", which was copied
    // when it was added.
    BMessage replacement(four_char_code("cncl"));
    ASSERT_EQ(outer.ReplaceMessage("transport", &replacement), B_OK);
    // Finding into the very message that holds the item replaces it with the item.
    ASSERT_EQ(outer.FindMessage("self", &outer), B_OK);
    // "self" was copied before it became a field itself, so the message taken from it holds only
    // "transport".
    EXPECT_EQ(FieldNames(outer), std::vector<std::string>{"transport"});
    ASSERT_EQ(outer.FindMessage("transport", &found), B_OK);
    EXPECT_EQ(found.what, inner.what) << "the copy predates the replacement";
}

TEST(Message, NestingStopsAtSixteenLevels)
{
    // Building 16 levels below the top succeeds, but adding the result to another message would
    // put 17 below that one. Nested(15) lands exactly on the limit of 16.
    BMessage deepest = Nested(16);
    BMessage outer;
    EXPECT_EQ(outer.AddMessage("inner", &deepest), B_BAD_VALUE);
    EXPECT_TRUE(outer.IsEmpty());
    BMessage shallower = Nested(15);
    EXPECT_EQ(outer.AddMessage("inner", &shallower), B_OK);
}
