// The Qt-free rules of QelScnCommUI: languages, the slider scale, names,
// the record readers and the completeness of the ten resource languages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core.h"
#include "resources.h"
#include "testsupport/temp_env.h"

using namespace commui;

// A German, Spanish, French or Italian LANGID resolves by its primary part alone, so 0x0807 and
// the bare 0x0007 both give 7, while the other resources need their full id; ids without one, such
// as 0x0C04, 0x0412 or 0xFFFF, fall back to 1033.
TEST(CommUILanguages, DialogLanguageOfALangId) {
  struct Case {
    uint16_t langId;
    uint16_t resource;
  } cases[] = {
      {0x0407, 7},    {0x0807, 7},    {0x0C07, 7},   {0x040A, 10},   {0x0C0A, 10},   {0x080A, 10},
      {0x040C, 12},   {0x080C, 12},   {0x0410, 16},  {0x0810, 16},   {0x0404, 1028}, {0x0804, 2052},
      {0x0C04, 1033}, {0x1004, 1033}, {0x1404, 1033}, {0x0411, 1041}, {0x0419, 1049}, {0x0416, 1046},
      {0x0816, 1046}, {0x0409, 1033}, {0x0809, 1033}, {0x0412, 1033}, {0x0413, 1033}, {0xFFFF, 1033},
      {0x0004, 1033}, {0x0007, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.langId);
    EXPECT_EQ(ResolveDialogLanguage(c.langId), c.resource);
  }
  // LANGID 0 stands for the user's language, read here from LC_ALL: ru_RU gives the 1049
  // resources.
  testsupport::ScopedEnv user("LC_ALL", "ru_RU.UTF-8");
  EXPECT_EQ(ResolveDialogLanguage(0), 1049);
}

// FindLanguage answers only the ten ids ResolveDialogLanguage can produce, and each must carry
// every string, message button and dialog key, so no lookup made by the dialogs comes back null.
TEST(CommUILanguages, EveryResolvedLanguageIsCompleteAndOthersAreNotFound) {
  const int stringIds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                           100, 101, 102, 103, 105, 106, 107, 108, 109};
  const Language* english = FindLanguage(1033);
  ASSERT_NE(english, nullptr);
  for (uint16_t id : {7, 10, 12, 16, 1028, 1033, 1041, 1046, 1049, 2052}) {
    SCOPED_TRACE(id);
    const Language* l = FindLanguage(id);
    ASSERT_NE(l, nullptr);
    for (int s : stringIds) EXPECT_NE(Lookup(*l, kStringTable, s), nullptr) << "string " << s;
    for (int b : {1, 2, 6, 7}) EXPECT_NE(Lookup(*l, kMessageButtons, b), nullptr) << "button " << b;
    // Every key the English template has, this language has too.
    for (const Text& t : english->texts) EXPECT_NE(Lookup(*l, t.dialog, t.id), nullptr) << t.dialog << "/" << t.id;
    // Real translations: the captions and messages are not the English ones.
    if (id != 1033) {
      // Only the captions and the strings listed below must differ from English; the other string
      // ids need only exist.
      for (int d : DialogIds())
        EXPECT_STRNE(Lookup(*l, d, kCaption), Lookup(*english, d, kCaption)) << "caption of " << d;
      for (int s : {9, 11, 100, 101, 102, 103, 105, 106, 107, 108, 109})
        EXPECT_STRNE(Lookup(*l, kStringTable, s), Lookup(*english, kStringTable, s)) << "string " << s;
    }
  }
  // German, Spanish, French and Italian live under their primary ids only.
  for (uint16_t id : {0, 1031, 1034, 1036, 1040, 1042, 0x0C04, 0xFFFF}) EXPECT_EQ(FindLanguage(id), nullptr);
}

// The orientation default is a full LANGID, unlike the dialog language: German gives 1031, not 7,
// and of the two Portuguese ids only 0x0416 keeps its own, 0x0816 falling to 1033. The rows follow
// a fixed order, 0 for 0x0411 through 10 for 0x0416, and 0x0C04 shares row 7 with 0x0804.
TEST(CommUILanguages, OrientationDefaultPreselectionAndPositions) {
  struct Case {
    uint16_t language;
    uint16_t defaultLanguage;
    std::size_t row;
  } cases[] = {
      {0x0411, 1041, 0}, {0x0409, 1033, 1}, {0x0809, 1033, 1}, {0x0407, 1031, 2}, {0x0807, 1031, 2},
      {0x0410, 1040, 3}, {0x040C, 1036, 4}, {0x0C0A, 1034, 5}, {0x0419, 1033, 6}, {0x0804, 1033, 7},
      {0x0404, 1033, 8}, {0x0C04, 1033, 7}, {0x0412, 1033, 9}, {0x0416, 1046, 10}, {0x0816, 1033, 1},
      {0x0413, 1033, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    EXPECT_EQ(DefaultOrientationLanguage(c.language), c.defaultLanguage);
    EXPECT_EQ(PreselectedRow(c.language), c.row);
  }
  testsupport::ScopedEnv user("LC_ALL", "de_AT.UTF-8");
  EXPECT_EQ(DefaultOrientationLanguage(0), 1031);

  // Places follow the order of offer: 1033 takes 0, 1043 has no row and is skipped, 1041 takes 1
  // and 2052 takes 2; the repeated 1033 leaves English at 0.
  const int32_t offered[] = {1033, 1043, 1041, 2052, 1033, 0};
  auto positions = OfferedPositions(offered);
  EXPECT_EQ(positions[1], 0);  // English
  EXPECT_EQ(positions[0], 1);  // Japanese: 1043 took no place
  EXPECT_EQ(positions[7], 2);  // Simplified Chinese
  for (std::size_t r : {2u, 3u, 4u, 5u, 6u, 8u, 9u, 10u}) EXPECT_FALSE(positions[r]) << r;
}

// Positions 0 to 40 step by 0.02 from 0.20 to 1.00, positions 40 to 80 by 0.10 up to 5.00, so 50
// is 1.00 + 10 × 0.10 = 2.00; positions outside clamp to the ends.
TEST(CommUIGamma, SliderScale) {
  struct Case {
    int position;
    double gamma;
  } cases[] = {{-5, 0.20}, {0, 0.20}, {1, 0.22}, {39, 0.98}, {40, 1.00}, {41, 1.10}, {50, 2.00}, {79, 4.90},
               {80, 5.00}, {95, 5.00}};
  for (const Case& c : cases) EXPECT_NEAR(PositionToGamma(c.position), c.gamma, 1e-9) << c.position;
  // Gammas outside the range clamp to 0 or 80, and one between two steps lands on the lower: 4.99
  // gives 79.
  struct Back {
    double gamma;
    int position;
  } back[] = {{1.00, 40}, {0.98, 39}, {1.10, 41}, {2.00, 50}, {0.20, 0}, {0.1, 0}, {5.0, 80}, {7.0, 80},
              {0.5, 15}, {4.99, 79}};
  for (const Back& b : back) EXPECT_EQ(GammaToPosition(b.gamma), b.position) << b.gamma;
  // Gammas are stored in hundredths and sizes in tenths of a millimetre: 3 inches is 76.2 mm,
  // stored as 762.
  EXPECT_EQ(GammaToStored(2.2), 220);
  EXPECT_EQ(GammaToStored(0.98), 98);
  EXPECT_EQ(MmToTenths(76.2), 762);
  EXPECT_EQ(MmToTenths(3 * kMmPerInch), 762);
}

// ASCII spaces, tabs, control bytes and the UTF-8 ideographic space are stripped from both ends
// only; the same characters inside a name stay.
TEST(CommUINames, Trimming) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  A4 wide\t", "A4 wide"},
      {"\xE3\x80\x80Name\xE3\x80\x80 ", "Name"},
      {"\x01\x1F \xE3\x80\x80", ""},
      {"in \xE3\x80\x80 side", "in \xE3\x80\x80 side"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimName(c.in), c.out) << c.in;
}

// NameOf must stop at the end of the 36-byte field; SetName writes at most 32 bytes, zeroes the
// rest of the field and leaves the width after it holding the fill.
TEST(CommUIRecords, NamesStayInsideTheirFields) {
  CSTM_SIZE_INFO e;
  std::memset(&e, 'Z', sizeof e);  // no terminator anywhere in the name
  EXPECT_EQ(NameOf(e.name), std::string(36, 'Z'));
  SetName(e.name, std::string(40, 'n'));
  EXPECT_EQ(NameOf(e.name), std::string(32, 'n'));
  EXPECT_EQ(e.name[32], 0);
  EXPECT_EQ(e.name[35], 0);
  EXPECT_EQ(e.width, 0x5A5A5A5A);

  // The reader skips a null entry, keeps an empty name and cuts a long one to 33 bytes; a negative
  // count, a null array or a null list give no names.
  std::string longName(100, 'r');
  char a[] = "Default", b[] = "";
  char* names[] = {a, nullptr, b, longName.data()};
  CSTM_NAME_LIST list{4, names};
  std::vector<std::string> read = ReadReservedNames(&list);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0], "Default");
  EXPECT_EQ(read[1], "");
  EXPECT_EQ(read[2].size(), 33u);  // never equal to a name that can be saved
  CSTM_NAME_LIST none{-3, names}, noArray{3, nullptr};
  EXPECT_TRUE(ReadReservedNames(&none).empty());
  EXPECT_TRUE(ReadReservedNames(&noArray).empty());
  EXPECT_TRUE(ReadReservedNames(nullptr).empty());
}
