// Saving edits back to real files: pages copied without re-encoding, the
// prompts and their answers, read-only and vanished targets, a full disk,
// a page whose edit file disappeared, and a save killed at every write.
#include "model/file_saver.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ZoImgFileIO.h"
#include "message/scripted_presenter.h"
#include "model/vexo_dib.h"
#include "model/vexo_file_info.h"
#include "model_fixtures.h"
#include "testsupport/temp_env.h"

namespace {

namespace fs = std::filesystem;
using modeltest::ReadTag;
using modeltest::WriteTaggedFile;

// A missing file reads as an empty string.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tags of every page of a file (0xFFFFFFFF for an unreadable page).
std::vector<uint32_t> Tags(const std::string& path) {
  std::vector<uint32_t> tags;
  // A negative count from GetTotalPage gives an empty list.
  const int n = zoimg::GetTotalPage(path);
  for (int p = 1; p <= n; ++p) {
    zoimg::PageImage img;
    uint32_t tag = 0xFFFFFFFFu;
    if (zoimg::ReadPage(path, p, &img) != zoimg::kOk || !ReadTag(img, &tag)) tag = 0xFFFFFFFFu;
    tags.push_back(tag);
  }
  return tags;
}

// The raw (still compressed) strip bytes of a TIFF page.
std::string RawStrips(const std::string& path, int page) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return {};
  std::string raw;
  if (TIFFSetDirectory(tif, tdir_t(page - 1))) {
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
      std::string strip(size_t(TIFFRawStripSize(tif, s)), '\0');
      TIFFReadRawStrip(tif, s, strip.data(), tmsize_t(strip.size()));
      raw += strip;
    }
  }
  TIFFClose(tif);
  return raw;
}

// Answers the saver's questions from a script and records them.
class ScriptedUi : public SaveUi {
 public:
  std::deque<int> answers;            // AskSaveModified, in order (default kYes)
  std::deque<std::string> otherNames;  // AskAnotherName (default: cancel)
  // Counters the tests read back; ProgressStep counts are checked as a lower bound.
  int asked = 0, namesAsked = 0, progressSteps = 0;
  int AskSaveModified(const std::string&, const std::string&, const std::string&) override {
    ++asked;
    if (answers.empty()) return kYes;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::string AskAnotherName(const std::string&, const std::string&) override {
    ++namesAsked;
    if (otherNames.empty()) return {};
    std::string n = otherNames.front();
    otherNames.pop_front();
    return n;
  }
  void ProgressBegin(const std::string&, int) override {}
  void ProgressStep() override { ++progressSteps; }
  void ProgressEnd() override {}
};

// Each test gets its own temporary folder with "work/" inside, a presenter that records message
// codes, and a model wired to the saver.
class SaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model.SetWorkFolder(dir.File("work/"));
    model.SetLayoutOwner(&layout);
    model.SetSaver(&saver);
  }
  void TearDown() override {
    // The saver is detached before Clear.
    model.SetSaver(nullptr);
    model.Clear();
  }
  std::string File(const std::string& name, int type, const std::vector<uint32_t>& tags) {
    const std::string path = dir.File(name);
    EXPECT_TRUE(WriteTaggedFile(path, type, tags));
    return path;
  }
  // Shows page in view 0 and deletes it.
  void DeletePage(int page) {
    // The undo record is saved before the delete, just as a user command would do it.
    ASSERT_EQ(model.FillViewSlots(page), 1);
    ASSERT_EQ(model.SaveUndo(0, kUndoDelete), 1);
    ASSERT_EQ(model.DeletePage(0, -1), 1);
  }
  // Replaces the image of page with a page tagged tag, as a rotation does.
  void EditPage(int page, uint32_t tag, std::string* editPath = nullptr) {
    // The edit file is a one-page G4 TIFF carrying the tag, attached to the page through
    // SetPageEdit.
    ASSERT_EQ(model.FillViewSlots(page), 1);
    std::string path;
    const int n = model.NewEditFile(&path);
    ASSERT_TRUE(modeltest::WriteTaggedFile(path, zoimg::TIFF_G4_FAX, {tag}));
    ASSERT_EQ(model.SaveUndo(0, kUndoRotateCrop), 1);
    ASSERT_EQ(model.SetPageEdit(0, kUndoRotateCrop, n, -1, -1), 1);
    if (editPath) *editPath = path;
  }

  testsupport::TempDir dir;
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scoped{presenter};
  modeltest::FixedLayout layout;
  ScriptedUi ui;
  CVEXOFileSaver saver{ui, SaveSettings{}};
  CVEXOFileInfo model;
};

// Deleting page 2 of {11, 22, 33} must leave {11, 33}, with byte-identical strips and no messages.
TEST_F(SaverTest, DeletedPageIsLeftOutAndTheOthersAreCopiedUnchanged) {
  const std::string path = File("three.tif", zoimg::TIFF_G4_FAX, {11, 22, 33});
  const std::string before1 = RawStrips(path, 1), before3 = RawStrips(path, 3);
  ASSERT_EQ(model.OpenFiles({path}, false), 1);
  DeletePage(2);
  ASSERT_TRUE(model.Finish(false));
  EXPECT_EQ(Tags(path), (std::vector<uint32_t>{11, 33}));
  EXPECT_EQ(zoimg::GetPageFileType(path, 1), zoimg::TIFF_G4_FAX);
  EXPECT_EQ(RawStrips(path, 1), before1);
  EXPECT_EQ(RawStrips(path, 2), before3);
  EXPECT_TRUE(presenter.Codes().empty());
  EXPECT_GE(ui.progressSteps, 3);
  // Nothing is left in the working folder or beside the file.
  for (const auto& e : fs::directory_iterator(dir.Path()))
    EXPECT_TRUE(e.path().filename() == "three.tif" || e.path().filename() == "work") << e.path();
  EXPECT_TRUE(modeltest::TempFileNames(dir.File("work/")).empty());
}

TEST_F(SaverTest, EditedPagesOfEveryTypeSurviveTheSave) {
  struct Case {
    const char* name;
    int type;
  } cases[] = {{"a.tif", zoimg::TIFF_UNCOMPRESSED}, {"b.pdf", zoimg::PDF}, {"c.bmp", zoimg::BMP_UNCOMPRESSED},
               {"d.jpg", zoimg::JPEG}};
  for (const Case& c : cases) {
    // BMP and JPEG files hold one page, so they get a single tag and their edit replaces the whole
    // file.
    const bool single = c.type == zoimg::BMP_UNCOMPRESSED || c.type == zoimg::JPEG;
    const std::string path = File(c.name, c.type, single ? std::vector<uint32_t>{5} : std::vector<uint32_t>{5, 6});
    model.Clear();
    ASSERT_EQ(model.OpenFiles({path}, false), 1) << c.name;
    // A single-page file's edit is written in its own type, as the rotate command does.
    std::string edit;
    ASSERT_EQ(model.FillViewSlots(1), 1);
    const int n = model.NewEditFile(&edit);
    // A PDF's edit page is written as G4; the saved file must still be a PDF.
    const int editType = c.type == zoimg::PDF ? zoimg::TIFF_G4_FAX : c.type;
    ASSERT_TRUE(modeltest::WriteTaggedFile(edit, editType, {77})) << c.name;
    ASSERT_EQ(model.SaveUndo(0, kUndoRotateCrop), 1);
    ASSERT_EQ(model.SetPageEdit(0, kUndoRotateCrop, n, -1, -1), 1);
    ASSERT_TRUE(model.Finish(false)) << c.name;
    EXPECT_EQ(zoimg::GetPageFileType(path, 0), c.type) << c.name;
    EXPECT_EQ(Tags(path), single ? std::vector<uint32_t>{77} : (std::vector<uint32_t>{77, 6})) << c.name;
  }
  EXPECT_TRUE(presenter.Codes().empty());
}

TEST_F(SaverTest, PromptAnswersDecideWhatIsWritten) {
  struct Case {
    std::vector<int> answers;
    int asked;
    bool firstSaved, secondSaved;
  } cases[] = {
      {{SaveUi::kYesAll}, 1, true, true},  // Yes to all: the second file is not asked about
      {{SaveUi::kNo, SaveUi::kYes}, 2, false, true},
      {{SaveUi::kYes, SaveUi::kNo}, 2, true, false},
      {{0, 0}, 2, false, false},  // closed without an answer: nothing overwritten
  };
  for (const Case& c : cases) {
    // Both files are rewritten in every round, so an earlier round's save cannot affect the next.
    const std::string a = File("a.tif", zoimg::TIFF_G4_FAX, {1, 2}), b = File("b.tif", zoimg::TIFF_G4_FAX, {3, 4});
    const std::string oldA = Bytes(a), oldB = Bytes(b);
    model.Clear();
    ASSERT_EQ(model.OpenFiles({a, b}, false), 1);
    DeletePage(1);
    DeletePage(2);  // b's first page, now page 2
    ui.asked = 0;
    ui.answers.assign(c.answers.begin(), c.answers.end());
    ASSERT_TRUE(model.Finish(true));
    EXPECT_EQ(ui.asked, c.asked);
    EXPECT_EQ(Tags(a), c.firstSaved ? std::vector<uint32_t>{2} : (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(Tags(b), c.secondSaved ? std::vector<uint32_t>{4} : (std::vector<uint32_t>{3, 4}));
    if (!c.firstSaved) {
      EXPECT_EQ(Bytes(a), oldA);
    }
    if (!c.secondSaved) {
      EXPECT_EQ(Bytes(b), oldB);
    }
    EXPECT_TRUE(modeltest::TempFileNames(dir.File("work/")).empty());
  }
}

// The presenter's queued answer to message 0x30 decides whether another name is asked for. With
// no, the copy must not appear.
TEST_F(SaverTest, ReadOnlyTargetOffersAnotherName) {
  for (int answer : {msg::kResultNo, msg::kResultYes}) {
    const std::string path = File("ro.tif", zoimg::TIFF_G4_FAX, {1, 2});
    ::chmod(path.c_str(), 0444);
    const std::string old = Bytes(path);
    const std::string other = dir.File("copy.tif");
    std::error_code ec;
    fs::remove(other, ec);
    model.Clear();
    ASSERT_EQ(model.OpenFiles({path}, false), 1);
    DeletePage(1);
    presenter.Clear();
    presenter.QueueResult(answer);  // 0x30
    ui.otherNames = {other};
    ASSERT_TRUE(model.Finish(false));
    EXPECT_EQ(presenter.Codes(), (std::vector<uint32_t>{0x30}));
    EXPECT_EQ(Bytes(path), old) << "a read-only file is never written";
    if (answer == msg::kResultYes) {
      EXPECT_EQ(Tags(other), (std::vector<uint32_t>{2}));
    } else {
      EXPECT_FALSE(fs::exists(other));
    }
    ::chmod(path.c_str(), 0644);
  }
}

// While the target is missing, retry shows 0x47 again and cancel then shows 0x31. Finish answers
// false, and the edit file and undo record survive until the file returns.
TEST_F(SaverTest, VanishedTargetIsRetriedThenTheEditsAreKept) {
  const std::string path = File("gone.tif", zoimg::TIFF_G4_FAX, {1, 2});
  ASSERT_EQ(model.OpenFiles({path}, false), 1);
  std::string edit;
  EditPage(1, 9, &edit);
  const std::string kept = dir.File("kept.tif");
  fs::rename(path, kept);
  // Retry once (still gone), then cancel.
  presenter.QueueResults({msg::kResultRetry, msg::kResultCancel});
  EXPECT_FALSE(model.Finish(false));
  const std::vector<uint32_t> codes = presenter.Codes();
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[0], 0x47u);
  EXPECT_EQ(codes[1], 0x47u);
  EXPECT_EQ(codes[2], 0x31u);
  EXPECT_TRUE(fs::exists(edit)) << "the edit stays in the working file";
  EXPECT_TRUE(model.HasUndo());
  // Back in place, the next save succeeds.
  fs::rename(kept, path);
  presenter.Clear();
  EXPECT_TRUE(model.Finish(false));
  EXPECT_EQ(Tags(path), (std::vector<uint32_t>{9, 2}));
}

// Removing the first file's edit must stop the save before either file is replaced. The message
// falls in MapError's 0x40000000 band.
TEST_F(SaverTest, AMissingEditFileStopsTheSaveWithoutLosingAnything) {
  const std::string a = File("a.tif", zoimg::TIFF_G4_FAX, {1, 2}), b = File("b.tif", zoimg::TIFF_G4_FAX, {3, 4});
  const std::string oldA = Bytes(a), oldB = Bytes(b);
  ASSERT_EQ(model.OpenFiles({a, b}, false), 1);
  std::string editA, editB;
  EditPage(2, 20, &editA);
  EditPage(3, 30, &editB);
  fs::remove(editA);  // behind the program's back
  EXPECT_FALSE(model.Finish(false));
  const std::vector<uint32_t> codes = presenter.Codes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front() & 0xF0000000u, 0x40000000u) << "the image library's mapped message";
  EXPECT_EQ(Bytes(a), oldA);
  EXPECT_EQ(Bytes(b), oldB) << "no file is replaced while another cannot be written";
  EXPECT_TRUE(fs::exists(editB));
}

// Each output name already exists and is overwritten. The type follows the extension regardless of
// case, as "one.JPG" shows.
TEST_F(SaverTest, SavePageAsWritesTheRangeInTheExtensionsType) {
  const std::string path = File("src.tif", zoimg::TIFF_G4_FAX, {1, 2, 3});
  ASSERT_EQ(model.OpenFiles({path}, false), 1);
  struct Case {
    const char* name;
    int from, to, type;
    std::vector<uint32_t> tags;
  } cases[] = {{"range.tif", 2, 3, zoimg::TIFF_G4_FAX, {2, 3}},   // 1 bit: the G4 setting
               {"one.JPG", 2, 2, zoimg::JPEG, {2}},
               {"all.pdf", 1, 3, zoimg::PDF, {1, 2, 3}},
               {"page.bmp", 3, 3, zoimg::BMP_UNCOMPRESSED, {3}}};
  for (const Case& c : cases) {
    const std::string out = dir.File(c.name);
    { std::ofstream(out) << "an older file of that name"; }
    ASSERT_EQ(saver.SavePageAs(model, c.from, c.to, 1, out), 1) << c.name << " " << std::hex
                                                                 << (presenter.Codes().empty() ? 0 : presenter.Codes()[0]);
    EXPECT_EQ(zoimg::GetPageFileType(out, 1), c.type) << c.name;
    EXPECT_EQ(Tags(out), c.tags) << c.name;
  }
  EXPECT_TRUE(presenter.Codes().empty());
}

// Runs fn in a child process; its exit status.
template <class Fn>
int InChild(Fn fn) {
  // The child leaves through _exit with fn's result, so no test teardown runs there. The parent
  // reports death by signal as 128 plus the signal number.
  const pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Three uncompressed 400-row pages exceed the 200000-byte file-size limit. SIGXFSZ is ignored so
// that writes past the limit fail instead of killing the child. Changes the child makes do not
// reach the parent, which checks that the source is unchanged.
TEST_F(SaverTest, AFullDiskKeepsTheSourceAndTheEdits) {
  // Large enough pages that the new file does not fit under the limit.
  const std::string path = dir.File("big.tif");
  zoimg::PageImage img = modeltest::TaggedPage(1, 8);
  img.width = 400;
  img.height = 400;
  img.pixels.assign(size_t(img.Stride()) * 400, 0x80);
  for (int p = 0; p < 3; ++p) ASSERT_EQ(zoimg::WritePage(path, zoimg::TIFF_UNCOMPRESSED, img, 75), zoimg::kOk);
  const std::string old = Bytes(path);
  ASSERT_EQ(model.OpenFiles({path}, false), 1);
  std::string edit;
  EditPage(1, 5, &edit);
  const int status = InChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{200000, 200000};  // below the three pages
    setrlimit(RLIMIT_FSIZE, &limit);
    if (model.Finish(false)) return 1;  // must report the failure
    if (!fs::exists(edit)) return 2;
    if (presenter.Codes().empty()) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Bytes(path), old);
}

// The save is cut short after each of its write steps in turn; every time
// the file is either the old or the new one, and a new start cleans up.
TEST_F(SaverTest, KilledAtEveryWriteLeavesTheOldOrTheNewFile) {
  // Page 1 is edited to tag 7 and page 2 is deleted, so a finished save holds {7, 3}.
  const std::vector<uint32_t> oldTags{1, 2, 3}, newTags{7, 3};
  const std::string path = dir.File("doc.tif");
  // Step n makes the child stop after its n-th write, and exit status 86 is accepted as a save cut
  // short. The loop ends at the first n where the save completes, with 50 steps as the bound.
  for (int n = 1;; ++n) {
    ASSERT_TRUE(WriteTaggedFile(path, zoimg::TIFF_G4_FAX, oldTags));
    const std::string old = Bytes(path);
    model.Clear();
    ASSERT_EQ(model.OpenFiles({path}, false), 1);
    EditPage(1, 7);
    DeletePage(2);
    const int status = InChild([&] {
      setenv("VISTEL_ABORT_AFTER_WRITE", std::to_string(n).c_str(), 1);
      return model.Finish(false) ? 0 : 1;
    });
    ASSERT_TRUE(status == 0 || status == 86) << "step " << n << " status " << status;
    const std::vector<uint32_t> tags = Tags(path);
    EXPECT_TRUE(Bytes(path) == old || tags == newTags) << "step " << n;
    // The next start of this instance removes what the save left behind.
    CVEXOFileInfo next;
    next.SetWorkFolder(dir.File("work/"));
    next.DeleteLeftovers();
    for (const auto& e : fs::directory_iterator(dir.Path())) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "doc.tif" || name == "work") << "step " << n << ": " << name;
    }
    for (const auto& e : fs::directory_iterator(dir.File("work/")))
      ADD_FAILURE() << "step " << n << ": " << e.path().filename();
    if (status == 0) {
      EXPECT_EQ(tags, newTags);
      EXPECT_GE(n, 4) << "a save has at least its pages, flush, move and rename";
      break;
    }
    ASSERT_LT(n, 50);
    // The killed child's edits are gone with it; the parent drops its own.
    model.Clear();
    for (const auto& e : fs::directory_iterator(dir.File("work/"))) fs::remove(e.path());
  }
}

}  // namespace
