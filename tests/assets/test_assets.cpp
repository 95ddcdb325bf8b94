// Checks the generated resource folder against the asset manifest: every
// picture, atlas frame, font and sound the game loads by name is there, in
// every resolution class, at the size its class calls for. Plus the pieces
// of the generator whose faults would not show in the output at once: the
// manifest parser, the atlas packer and the incremental stamps.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

#include "Audio.h"
#include "Generator.h"
#include "Manifest.h"
#include "Packer.h"
#include "Raster.h"
#include "art/Art.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// The Generated* tests only read what already stands here, so the generator must have run before
// them. RedrawsOnlyWhatChanged is the one test that generates, and it does so in a temporary
// folder.
const std::string kResources = NOCTURNA_RESOURCE_DIR;
const std::string kManifest = std::string(NOCTURNA_ASSET_SOURCE_DIR) + "/manifest.txt";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Parsed once, on the first call, and shared by the tests until the process ends. Parse errors
// count as failures of whichever test calls first; the tests then go on with what could be parsed.
const Manifest& manifest() {
  static const Manifest m = [] {
    Manifest out;
    std::vector<std::string> errors;
    loadManifest(kManifest, out, errors);
    for (const auto& e : errors) ADD_FAILURE() << e;
    return out;
  }();
  return m;
}

std::string classDir(const ResolutionClass& c) { return kResources + "/" + c.folder; }

// Key=value pairs of one BMFont text line.
std::map<std::string, std::string> fntFields(const std::string& line) {
  std::map<std::string, std::string> out;
  std::istringstream in(line);
  std::string word;
  in >> word;  // the tag
  while (in >> word) {
    auto eq = word.find('=');
    if (eq == std::string::npos) continue;
    std::string v = word.substr(eq + 1);
    // Reading by words splits a quoted value at its spaces, so the pieces are joined again up to
    // the closing quote: face="Two Words" arrives as "Two and Words" and ends as Two Words without
    // quotes. The size test keeps a lone quote from counting as both the opening and the closing
    // one. A run of spaces shrinks to one.
    if (!v.empty() && v.front() == '"') {
      while (v.size() < 2 || v.back() != '"') {
        std::string more;
        if (!(in >> more)) break;
        v += " " + more;
      }
      v = v.substr(1, v.size() - 2);
    }
    out[word.substr(0, eq)] = v;
  }
  return out;
}

// Seconds of audio in an Ogg Vorbis file, from the last page's granule.
double oggSeconds(const std::string& bytes, int rate) {
  // In an Ogg page the 8-byte granule position starts at offset 6, after the 4-byte mark, the
  // version and the flags, hence the 14 bytes needed. The -1 for a missing or cut page fails the
  // callers' lower bounds.
  auto pos = bytes.rfind("OggS");
  if (pos == std::string::npos || pos + 14 > bytes.size()) return -1;
  unsigned long long g = 0;
  // The number is stored lowest byte first, so it is built from byte 7 down. Bytes 44 AC followed
  // by six zeros give 0xAC44 = 44100, which is one second at a rate of 44100.
  for (int i = 7; i >= 0; --i) g = (g << 8) | static_cast<unsigned char>(bytes[pos + 6 + i]);
  return double(g) / rate;
}

}  // namespace

// ------------------------------------------------------------- the manifest

TEST(AssetManifest, ParsesCleanlyAndEveryRecipeIsDrawable) {
  const Manifest& m = manifest();
  EXPECT_GT(m.pictures.size(), 200u);
  EXPECT_FALSE(m.atlases.empty());
  // An exact count: adding or dropping a TrueType font in the manifest means changing it here too.
  EXPECT_EQ(m.ttfs.size(), 3u);
  for (const auto& p : m.pictures) {
    std::string error;
    // Each recipe is really drawn, in memory, so a recipe that cannot be drawn is told with its
    // picture's name, whatever the resource folder holds.
    EXPECT_FALSE(drawPicture(p, error).empty()) << p.name << ": " << error;
  }
}

TEST(AssetManifest, NamesTheFilesTheGameLoads) {
  // A sample across the families; the names must match the game's exactly.
  const Manifest& m = manifest();
  // Spellings such as "Pumpkim" belong to the names; correcting one on one side only would break
  // the match.
  for (const char* n : {"OrbeAzul.png", "OrbeRoxoIce.png", "OrbPumpkim.png", "OrbAzul.png", "Fogo4.png", "Rolling6.png",
                        "FrogMovingSide3.png", "PenguinMovingFront2.png", "Wall5.png", "Star3.png", "WorldMap2A.png",
                        "BannerWorld1.png", "menu_popup_big.png", "rollercoaster_pumpkim_lights.png", "NoPhoto.png"})
    EXPECT_NE(m.findPicture(n), nullptr) << n;
  for (const char* a : {"BoardOrbs", "BoardHud", "BoardRollingSphere", "BigBoosters1", "BigBoosters2", "Characters1",
                        "Characters2", "MapHud", "PopUps1", "Help", "RequestPopUp", "SelectWorldPopUp", "HalloweenSale",
                        "Leaderboard", "MapOrnaments1", "MapOrnaments2"})
    EXPECT_NE(m.findAtlas(a), nullptr) << a;
  EXPECT_EQ(m.findPicture("Star3.png")->atlas, "BigBoosters2");  // the loading scene's stars
  EXPECT_EQ(m.findPicture("WoodPhotoFrame.png")->atlas, "RequestPopUp");  // the map's photo frame batch
  std::set<std::string> sounds;
  for (const auto& s : m.sounds) sounds.insert(s.name);
  // Sounds are listed by the .mp3 names, although the generator writes them as .ogg files.
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(sounds.count("Combo" + std::to_string(i) + ".mp3")) << i;
  for (const char* s : {"NocturnaTheme.mp3", "LevelMoves.mp3", "LevelTime.mp3", "ButtonPressed.mp3", "TimeWarning.mp3"})
    EXPECT_TRUE(sounds.count(s)) << s;
}

TEST(AssetManifest, ReportsBadLinesWithTheirNumbers) {
  struct Case {
    const char* text;
    const char* expect;  // part of the first error
  };
  const Case cases[] = {
      {"pic A.png 10x10 tile\n", "outside an atlas"},
      {"atlas X\npic A.png 10 tile\n", "bad size"},
      {"atlas X\npic A.png 0x10 tile\n", "bad size"},
      {"atlas X\npic A.png 10x10 tile\nfile A.png 10x10 tile\n", "duplicate name A.png"},
      {"atlas X\natlas X\n", "declared twice"},
      {"sprite A.png 10x10 tile\n", "unknown keyword sprite"},
      {"fnt a.fnt \"Nope.ttf\" 40 numbers ascii\n", "unknown face Nope.ttf"},
      {"fnt a.fnt \"Nope.ttf\" -3 numbers ascii\n", "bad pixel size"},
      {"\n\nsound A.mp3\n", "line 3"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors;
    parseManifest(c.text, errors);
    ASSERT_FALSE(errors.empty()) << c.text;
    EXPECT_NE(errors[0].find(c.expect), std::string::npos) << c.text << " gave: " << errors[0];
  }
  std::vector<std::string> errors;
  // One good line with the syntax's special forms: quotes allow a space in the name, "!" fixes the
  // size, a bare word is a flag and k=v an argument. The width stays 8 at scale 2.0 because of the
  // "!".
  Manifest m = parseManifest("# comment\natlas Y\npic \"B c.png\" 8x4! tile flag k=v\n", errors);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(m.pictures.size(), 1u);
  const Picture& p = m.pictures[0];
  EXPECT_EQ(p.name, "B c.png");
  EXPECT_TRUE(p.fixedSize);
  EXPECT_EQ(p.pixelWidth(2.0), 8);
  EXPECT_TRUE(p.flag("flag"));
  EXPECT_EQ(p.arg("k"), "v");
  EXPECT_EQ(m.atlases[0].frames, std::vector<std::string>{"B c.png"});
}

// ------------------------------------------------------------------ packing

TEST(AtlasPacker, PlacesFramesInsideWithoutOverlap) {
  // The sets cover a single frame, equal frames, a mix of long, tall and 1x1 ones, and one far
  // wider than the rest.
  const std::vector<std::vector<std::pair<int, int>>> sets = {
      {{76, 76}},
      {{76, 76}, {76, 76}, {76, 76}, {120, 110}, {38, 50}, {42, 42}, {100, 24}},
      {{570, 48}, {90, 90}, {228, 228}, {228, 228}, {8, 150}, {1, 1}},
      {{1536, 300}, {40, 40}},
  };
  for (const auto& set : sets) {
    std::vector<PackItem> items;
    for (size_t i = 0; i < set.size(); ++i) items.push_back({std::to_string(i), set[i].first, set[i].second});
    // pack writes the positions back into `items`, which the checks below read; the result is used
    // for the texture's size. The 2 is the gap in pixels, and the same 2 stands in each check, so
    // they must change together.
    PackResult r = pack(items, 2);
    for (size_t i = 0; i < items.size(); ++i) {
      const auto& a = items[i];
      EXPECT_GE(a.x, 2);
      EXPECT_GE(a.y, 2);
      EXPECT_LE(a.x + a.w + 2, r.width);
      EXPECT_LE(a.y + a.h + 2, r.height);
      for (size_t j = i + 1; j < items.size(); ++j) {
        const auto& b = items[j];
        // Two frames are apart when the gap exists on at least one axis, in either order. A frame
        // 76 wide at x = 2 ends at 78, so a neighbour on its right may start at 80 but not at 79.
        // Without the gap, smoothed sampling at an edge could pick up the neighbour's pixels.
        bool apart = a.x + a.w + 2 <= b.x || b.x + b.w + 2 <= a.x || a.y + a.h + 2 <= b.y || b.y + b.h + 2 <= a.y;
        EXPECT_TRUE(apart) << a.name << " and " << b.name << " touch";
      }
    }
  }
}

// ----------------------------------------------------------- the stamps

TEST(AssetGenerator, RedrawsOnlyWhatChanged) {
  // The process id keeps test runs at the same time apart. Leftovers from an earlier process with
  // the same id are removed first, since finished outputs there would upset the counts of the
  // first run.
  fs::path dir = fs::temp_directory_path() / ("nocturna-assets-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Only the kind of W.png varies. T.png and W.png share an atlas while P.png stands alone, so a
  // change to W.png tests both the redrawing and the reuse of its neighbour.
  auto writeManifest = [&](const std::string& webKind) {
    std::ofstream(dir / "m.txt") << "atlas Test\npic T.png 20x20 tile\npic W.png 20x20 web " << webKind
                                 << "\nfile P.png 16x16 plus\nsound Click.mp3 click\n";
  };
  Options o;
  o.manifestPath = (dir / "m.txt").string();
  o.outDir = (dir / "out").string();
  o.jobs = 2;
  o.gallery = false;

  writeManifest("light");
  Report first = generate(o);
  ASSERT_TRUE(first.errors.empty()) << first.errors[0];
  // One atlas in three resolution classes makes 3; the sound is built once for all of them.
  EXPECT_EQ(first.atlasesBuilt, 3);
  EXPECT_EQ(first.soundsBuilt, 1);
  EXPECT_TRUE(fs::exists(dir / "out" / "Click.ogg"));
  // A file under the .mp3 name would be found first by the game, so the Ogg data must not be
  // written there.
  EXPECT_FALSE(fs::exists(dir / "out" / "Click.mp3"));

  // Nothing changed since the first run, so any count above zero means that a stamp did not match
  // its own output.
  Report again = generate(o);
  EXPECT_EQ(again.picturesDrawn, 0);
  EXPECT_EQ(again.atlasesBuilt, 0);
  EXPECT_EQ(again.soundsBuilt, 0);

  // A changed frame is drawn again and its atlas rebuilt, in each class; the
  // atlas takes its unchanged neighbour from that picture's own file.
  writeManifest("dense");
  Report changed = generate(o);
  EXPECT_EQ(changed.atlasesBuilt, 3);
  // W.png once in each of the three classes. A count of 6 would mean that T.png was drawn again
  // too.
  EXPECT_EQ(changed.picturesDrawn, 3);
  {
    Json::Value root;
    std::istringstream in(readFile((dir / "out" / "ipad" / "Test.plist").string()));
    // The .plist files of this generator hold JSON, whatever their ending suggests.
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &root, nullptr));
    Surface tex = readPng((dir / "out" / "ipad" / "Test.png").string());
    ASSERT_TRUE(tex);
    for (const char* frame : {"T.png", "W.png"}) {
      const Json::Value& f = root["frames"][frame];
      const unsigned char* px = cairo_image_surface_get_data(tex.get());
      int stride = cairo_image_surface_get_stride(tex.get()), opaque = 0;
      // Counts the pixels that are not fully transparent within the frame's rectangle. A cairo
      // ARGB32 pixel keeps its alpha in the top byte, which is byte 3 on a little-endian machine.
      // Rows are `stride` bytes apart, which may be more than 4 times the width.
      for (int y = f["y"].asInt(); y < f["y"].asInt() + f["h"].asInt(); ++y)
        for (int x = f["x"].asInt(); x < f["x"].asInt() + f["w"].asInt(); ++x) opaque += px[y * stride + 4 * x + 3] > 0;
      EXPECT_GT(opaque, 0) << frame << " is blank in the rebuilt atlas";
    }
  }

  // A deleted output comes back.
  fs::remove(dir / "out" / "ipad" / "P.png");
  Report restored = generate(o);
  // Exactly one: only the ipad copy was deleted, and the other classes' copies must be left alone.
  EXPECT_EQ(restored.picturesDrawn, 1);
  EXPECT_TRUE(fs::exists(dir / "out" / "ipad" / "P.png"));
  fs::remove_all(dir);
}

// ------------------------------------------------------------------ sounds

TEST(SynthesisedSounds, AreAudibleFiniteAndMusicLoopsSeamlessly) {
  // The sounds are made afresh from their recipes, so this tests the synthesis before any
  // encoding; the encoded files have their own test below.
  for (const auto& s : manifest().sounds) {
    Pcm pcm;
    ASSERT_TRUE(synthesise(s.recipe, pcm)) << s.name;
    ASSERT_FALSE(pcm.samples.empty()) << s.name;
    double peak = 0;
    size_t bad = 0;
    for (float v : pcm.samples) {
      // NaN has to be counted apart: std::max(peak, NaN) gives back peak, so such a sample would
      // slip through both peak checks.
      if (!std::isfinite(v)) ++bad;
      else peak = std::max(peak, double(std::fabs(v)));
    }
    EXPECT_EQ(bad, 0u) << s.name << " has samples that are not numbers";
    EXPECT_GT(peak, 0.3) << s.name << " is too quiet";
    EXPECT_LE(peak, 1.0) << s.name << " clips";
    // The time warning is held to the loop rule by its recipe name, whether or not it is marked as
    // music.
    if (s.music || s.recipe == "timewarning") {
      // The end runs into the start without a click.
      const int ch = pcm.channels;
      for (int c = 0; c < ch; ++c) {
        // Samples of the channels alternate, so each channel is compared with itself. With 2
        // channels and 10 samples, channel 1 starts at index 1 and ends at 10 - 2 + 1 = 9.
        float first = pcm.samples[c], last = pcm.samples[pcm.samples.size() - ch + c];
        EXPECT_LT(std::fabs(first - last), 0.12) << s.name << " jumps at the loop point";
      }
    }
  }
}

// -------------------------------------------------------- the output folder

TEST(GeneratedPictures, EveryPictureExistsInEveryClassAtItsSize) {
  for (const auto& c : resolutionClasses())
    for (const auto& p : manifest().pictures) {
      // Frames of an atlas are in this list too: each also has a file of its own, from which a
      // rebuilt atlas takes its unchanged frames.
      std::string path = classDir(c) + "/" + p.name;
      int w = 0, h = 0;
      ASSERT_TRUE(pngSize(path, w, h)) << path << " missing or not a PNG";
      EXPECT_EQ(w, p.pixelWidth(c.scale)) << path;
      EXPECT_EQ(h, p.pixelHeight(c.scale)) << path;
    }
}

TEST(GeneratedPictures, SizesScaleBetweenClasses) {
  // ipadhd is twice ipad; iphone4 is ipad scaled to its design width 640.
  for (const auto& p : manifest().pictures) {
    int w[3], h[3];
    // The checks below rely on the order of the classes: 0 is ipadhd, 1 is ipad and 2 is iphone4.
    const auto& cls = resolutionClasses();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pngSize(classDir(cls[i]) + "/" + p.name, w[i], h[i])) << p.name;
    if (p.fixedSize) {
      EXPECT_TRUE(w[0] == w[1] && w[1] == w[2] && h[0] == h[1] && h[1] == h[2]) << p.name;
      continue;
    }
    // Doubling has to be exact, while the iphone4 size may be off by up to one pixel for rounding:
    // 100 on ipad gives 83.33, so 83 and 84 both pass.
    EXPECT_EQ(w[0], 2 * w[1]) << p.name;
    EXPECT_EQ(h[0], 2 * h[1]) << p.name;
    EXPECT_LE(std::abs(w[2] - w[1] * 640.0 / 768.0), 1.0) << p.name;
    EXPECT_LE(std::abs(h[2] - h[1] * 640.0 / 768.0), 1.0) << p.name;
  }
}

TEST(GeneratedPictures, NoPictureIsBlank) {
  // A drawing that failed quietly renders fully transparent.
  for (const auto& p : manifest().pictures) {
    Surface s = readPng(classDir(resolutionClasses()[1]) + "/" + p.name);
    ASSERT_TRUE(s) << p.name;
    // Cairo wants a surface flushed before its pixels are read directly, so that pending drawing
    // is in memory.
    cairo_surface_flush(s.get());
    const unsigned char* data = cairo_image_surface_get_data(s.get());
    int stride = cairo_image_surface_get_stride(s.get()), covered = 0;
    for (int y = 0; y < height(s); ++y)
      for (int x = 0; x < width(s); ++x) covered += data[y * stride + 4 * x + 3] > 32;
    // More than a fiftieth of the area must be visibly covered: a 100x100 picture needs over 200
    // pixels with alpha above 32. Below 50 pixels in all the division gives 0, and a single
    // covered pixel is enough.
    EXPECT_GT(covered, width(s) * height(s) / 50) << p.name << " is (nearly) empty";
  }
}

TEST(GeneratedPictures, TheWitchesAreWholeInsideTheirPictures) {
  // A figure that runs off the top is cut flat there (the winning witch's
  // hat tip once was): nothing opaque may touch the top rows.
  for (const char* name : {"WitchWin.png", "WitchDefeat.png"}) {
    for (const auto& c : resolutionClasses()) {
      Surface s = readPng(classDir(c) + "/" + name);
      ASSERT_TRUE(s) << name;
      cairo_surface_flush(s.get());
      const unsigned char* data = cairo_image_surface_get_data(s.get());
      const int stride = cairo_image_surface_get_stride(s.get());
      // Counts pixels with alpha above 64 in the top two rows; fainter ones, such as a soft edge,
      // are let through.
      int touching = 0;
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width(s); ++x) touching += data[y * stride + 4 * x + 3] > 64;
      EXPECT_EQ(touching, 0) << classDir(c) << "/" << name;
    }
  }
}

TEST(GeneratedAtlases, EveryFrameResolvesInsideItsTexture) {
  for (const auto& c : resolutionClasses())
    for (const auto& a : manifest().atlases) {
      std::string plist = classDir(c) + "/" + a.plistName();
      Json::Value root;
      std::string errs;
      std::istringstream in(readFile(plist));
      ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &root, &errs)) << plist << ": " << errs;
      ASSERT_EQ(root["texture"].asString(), a.textureName()) << plist;
      int tw = 0, th = 0;
      ASSERT_TRUE(pngSize(classDir(c) + "/" + a.textureName(), tw, th)) << plist;
      const Json::Value& frames = root["frames"];
      // Equal counts, together with the lookup of each name below, leave no room for extra frames
      // in the file.
      EXPECT_EQ(frames.size(), a.frames.size()) << plist;
      for (const auto& name : a.frames) {
        ASSERT_TRUE(frames.isMember(name)) << name << " not in " << plist;
        const Json::Value& f = frames[name];
        int x = f["x"].asInt(), y = f["y"].asInt(), w = f["w"].asInt(), h = f["h"].asInt();
        EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= tw && y + h <= th) << name << " outside " << plist;
        const Picture* p = manifest().findPicture(name);
        // The frame must have the picture's full size, so the generator may neither trim nor turn
        // a frame while packing.
        EXPECT_EQ(w, p->pixelWidth(c.scale)) << name;
        EXPECT_EQ(h, p->pixelHeight(c.scale)) << name;
      }
    }
}

TEST(GeneratedAtlases, FrameNamesAreUniqueAcrossAtlases) {
  // The game's frame cache is one namespace: a name in two atlases would
  // make the later one win.
  std::map<std::string, std::string> owner;
  // emplace refuses a name that is already there and keeps the first owner, so the message can
  // name both atlases.
  for (const auto& a : manifest().atlases)
    for (const auto& f : a.frames) EXPECT_TRUE(owner.emplace(f, a.stem).second) << f << " in " << owner[f] << " and " << a.stem;
}

TEST(GeneratedFonts, BitmapFontsParseAndTheirPagesExist) {
  for (const auto& c : resolutionClasses())
    for (const auto& bf : manifest().bitmapFonts) {
      std::string path = classDir(c) + "/" + bf.name;
      std::istringstream in(readFile(path));
      std::string line, page;
      // `declared` starts at -1 so that a font without a "chars" line fails the count below even
      // when it has no characters.
      int scaleW = 0, scaleH = 0, declared = -1, lineHeight = 0;
      std::set<int> ids;
      std::vector<std::map<std::string, std::string>> chars;
      bool info = false;
      while (std::getline(in, line)) {
        std::string tag = line.substr(0, line.find(' '));
        auto f = fntFields(line);
        if (tag == "info") info = true;
        // operator[] gives an empty string for a missing key, and std::stoi throws on that, which
        // GoogleTest reports as a failure of this test.
        if (tag == "common") scaleW = std::stoi(f["scaleW"]), scaleH = std::stoi(f["scaleH"]), lineHeight = std::stoi(f["lineHeight"]);
        if (tag == "page") page = f["file"];
        if (tag == "chars") declared = std::stoi(f["count"]);
        if (tag == "char") {
          chars.push_back(f);
          ids.insert(std::stoi(f["id"]));
        }
      }
      EXPECT_TRUE(info) << path;
      EXPECT_GT(lineHeight, 0) << path;
      EXPECT_EQ(declared, static_cast<int>(chars.size())) << path;
      int pw = 0, ph = 0;
      ASSERT_TRUE(pngSize(classDir(c) + "/" + page, pw, ph)) << path << " page " << page;
      EXPECT_EQ(pw, scaleW);
      EXPECT_EQ(ph, scaleH);
      // Every bitmap font must carry the ten digits and this sample of letters, punctuation and
      // space, so a font with fewer characters cannot be added without changing these lines.
      for (int d = '0'; d <= '9'; ++d) EXPECT_TRUE(ids.count(d)) << path << " lacks " << char(d);
      for (int ch : {'A', 'z', '!', ' '}) EXPECT_TRUE(ids.count(ch)) << path << " lacks '" << char(ch) << "'";
      for (auto& ch : chars) {
        int x = std::stoi(ch["x"]), y = std::stoi(ch["y"]), w = std::stoi(ch["width"]), h = std::stoi(ch["height"]);
        EXPECT_TRUE(x + w <= pw && y + h <= ph) << path << " char " << ch["id"];
        // This holds for the space too: with no advance, the words around it would run together.
        EXPECT_GT(std::stoi(ch["xadvance"]), 0) << path << " char " << ch["id"];
      }
    }
}

TEST(GeneratedFonts, TrueTypeFontsSitInTheRootUnderTheGamesNames) {
  for (const auto& t : manifest().ttfs) {
    std::string bytes = readFile(kResources + "/" + t.name);
    // A missing file reads as empty and fails here, before its first bytes are looked at.
    ASSERT_GE(bytes.size(), 4u) << t.name;
    std::string magic = bytes.substr(0, 4);
    // The marks of TrueType and OpenType files. The first needs its length spelled out, because a
    // plain C string would end at its leading zero byte.
    bool sfnt = magic == std::string("\0\1\0\0", 4) || magic == "OTTO" || magic == "true";
    EXPECT_TRUE(sfnt) << t.name << " is not a font file";
    EXPECT_EQ(bytes, readFile(t.source)) << t.name << " differs from " << t.source;
  }
}

TEST(GeneratedSounds, EveryNameResolvesToOggVorbisOfTheRightLength) {
  for (const auto& s : manifest().sounds) {
    // The game tries the exact name first: nothing may stand there unless
    // it really is MP3.
    std::string exact = kResources + "/" + s.name;
    if (fs::exists(exact)) {
      std::string head = readFile(exact).substr(0, 3);
      // An MP3 file starts with an ID3 tag or with a frame whose first byte is 0xff. Such a file
      // is accepted as it is, and the Ogg checks are skipped.
      EXPECT_TRUE(head == "ID3" || (static_cast<unsigned char>(head[0]) == 0xff)) << exact << " is not MP3";
      continue;
    }
    std::string bytes = readFile(kResources + "/" + s.outputName());
    ASSERT_GT(bytes.size(), 100u) << s.outputName();
    EXPECT_EQ(bytes.substr(0, 4), "OggS") << s.outputName();
    // The codec's name stands in the stream's header; the Ogg mark alone would also fit a file
    // with another codec.
    EXPECT_NE(bytes.find("vorbis"), std::string::npos) << s.outputName();
    // The length is right only for files at 44100 samples a second; a sound at half that rate
    // would seem half as long.
    double secs = oggSeconds(bytes, 44100);
    if (s.music) {
      EXPECT_GE(secs, 20.0) << s.name;
      EXPECT_LE(secs, 40.0) << s.name;
    } else {
      EXPECT_GT(secs, 0.03) << s.name;
      EXPECT_LE(secs, 6.0) << s.name;
    }
  }
}

TEST(GeneratedGallery, OneSheetPerClass) {
  for (const auto& c : resolutionClasses()) {
    int w = 0, h = 0;
    EXPECT_TRUE(pngSize(kResources + "/gallery-" + c.folder + ".png", w, h)) << c.folder;
    // More than a million pixels, so 1000x1000 falls just short; a sheet with hardly anything laid
    // out on it should not pass.
    EXPECT_GT(w * h, 1000000) << c.folder;
  }
}
