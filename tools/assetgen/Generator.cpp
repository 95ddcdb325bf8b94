/*
 * Builds the whole asset folder from the manifest, redoing only outputs whose inputs changed. Each
 * output has a hash of its inputs; it is kept when the stamp file holds the same hash and the
 * output still exists, unless a rebuild is forced. Work runs in two parallel rounds: pictures,
 * fonts and sounds first, then atlases and galleries, which use the pictures left in memory by the
 * first round. Tasks report failures into a shared list and the others carry on. Stamps are saved
 * once, after both rounds.
 */
#include "Generator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "Audio.h"
#include "Fonts.h"
#include "Hash.h"
#include "Packer.h"
#include "Raster.h"
#include "art/Art.h"

namespace fs = std::filesystem;

// Lettering in pictures goes through Pango and fontconfig, which keep
// process-wide caches they never free. In sanitizer builds, tell the leak
// checker that those are not ours (it calls this when it starts).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libpango\n"; }

namespace assetgen {

namespace {

// Bump when a change in the generator alters outputs without altering the
// SVG text or the recipe inputs (renderer, packer, font or audio code).
constexpr const char* kPictureVersion = "pic-1";
// Each version enters the hashes of its own kind of output. The picture version also reaches
// atlases and galleries, because their hashes are built from picture hashes.
constexpr const char* kAtlasVersion = "atlas-1";
constexpr const char* kFontVersion = "font-1";
constexpr const char* kSoundVersion = "sound-1";
constexpr const char* kGalleryVersion = "gallery-1";
// Part of the atlas hash, so changing it rebuilds the atlases without a new version.
constexpr int kAtlasPadding = 2;

// A file that cannot be opened gives an empty string. The TrueType copy task treats that as an
// error; the bitmap font task merely hashes it and leaves the report to buildBitmapFont.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes beside the target and renames afterwards, so the final path does not show a half-written
// file while the text is going out. The inner block closes the stream before the rename.
bool writeText(const std::string& path, const std::string& text, std::string& error) {
  fs::create_directories(fs::path(path).parent_path());
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << text;
    if (!out) {
      error = "cannot write " + path;
      return false;
    }
  }
  fs::rename(tmp, path);
  return true;
}

// Stamps: one line per output, "relative/path hash".
class Stamps {
 public:
  // A missing stamp file leaves the map empty, so nothing counts as fresh. Lines are split at the
  // last space, which lets paths contain spaces: "a/big cat.png 9f3a" gives the path "a/big
  // cat.png".
  explicit Stamps(std::string file) : file_(std::move(file)) {
    std::ifstream in(file_);
    std::string line;
    while (std::getline(in, line)) {
      auto sp = line.rfind(' ');
      if (sp != std::string::npos) map_[line.substr(0, sp)] = line.substr(sp + 1);
    }
  }
  // The existence test makes a deleted output come back even though its inputs did not change.
  bool fresh(const std::string& rel, const std::string& hash, const std::string& root) const {
    auto it = map_.find(rel);
    return it != map_.end() && it->second == hash && fs::exists(fs::path(root) / rel);
  }
  // Callers set a stamp only after the output was written, so a failed one keeps its old entry.
  void set(const std::string& rel, const std::string& hash) {
    std::lock_guard<std::mutex> lock(mu_);
    map_[rel] = hash;
  }
  // Entries loaded from the old file are written back too, so outputs dropped from the manifest
  // keep their lines.
  void save() const {
    fs::create_directories(fs::path(file_).parent_path());
    std::ofstream out(file_ + ".tmp");
    for (const auto& [k, v] : map_) out << k << ' ' << v << '\n';
    out.close();
    fs::rename(file_ + ".tmp", file_);
  }

 private:
  std::string file_;
  std::map<std::string, std::string> map_;
  mutable std::mutex mu_;
};

// Tasks on different threads add here, so the order of messages can differ from run to run.
struct Errors {
  std::mutex mu;
  std::vector<std::string> list;
  void add(const std::string& e) {
    std::lock_guard<std::mutex> lock(mu);
    list.push_back(e);
  }
};

// Declared ahead because generate() calls it and the body comes last; both unnamed namespaces are
// the same one within a source file.
Surface buildGallery(const Manifest& m, const std::string& cls, double scale,
                     const std::map<std::string, Surface>& pics);

}  // namespace

// Threads draw task numbers from one shared counter, so each task runs once and tasks start in
// list order. The calling thread works too: 4 jobs start 3 extra threads. Zero or negative jobs,
// or an empty list, still give one worker. It returns only when all tasks are done, which the
// second round of generate() depends on. A task must handle its own failures, since an exception
// leaving a pool thread ends the program.
void runParallel(std::vector<std::function<void()>>& tasks, int jobs) {
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i; (i = next.fetch_add(1)) < tasks.size();) tasks[i]();
  };
  int n = std::max(1, std::min<int>(jobs, static_cast<int>(tasks.size())));
  std::vector<std::thread> pool;
  for (int i = 1; i < n; ++i) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();
}

// A bad manifest or map plan ends the run before any output is written. Later errors are collected
// and returned with the counts, so a report can hold both finished outputs and errors.
Report generate(const Options& opt) {
  auto t0 = std::chrono::steady_clock::now();
  Report rep;
  Manifest m;
  if (!loadManifest(opt.manifestPath, m, rep.errors)) return rep;
  std::string err;
  if (!opt.mapPlanPath.empty() && !loadMapPlan(opt.mapPlanPath, err)) {
    rep.errors.push_back(err);
    return rep;
  }
  const std::string root = opt.outDir;
  fs::create_directories(root);
  Stamps stamps((fs::path(root) / ".assetgen" / "stamps.txt").string());
  Errors errors;

  // SVG documents are the same in every class; only the pixel size differs.
  std::map<std::string, std::string> svgs;
  // An empty SVG marks a picture that could not be drawn. The loops below skip it, and an atlas
  // that needs it is not rebuilt.
  for (const auto& p : m.pictures) {
    std::string e;
    std::string svg = drawPicture(p, e);
    if (svg.empty()) errors.add(p.name + ": " + e);
    svgs[p.name] = svg;
  }

  const auto& classes = resolutionClasses();
  // Per class: picture hashes, rendered pictures.
  std::vector<std::map<std::string, std::string>> picHash(classes.size());
  std::vector<std::map<std::string, Surface>> rendered(classes.size());
  std::vector<std::mutex> renderedMu(classes.size());
  std::vector<std::set<std::string>> needPicture(classes.size());
  std::vector<std::set<std::string>> needAtlas(classes.size());
  std::vector<std::map<std::string, std::string>> atlasHash(classes.size());

  for (size_t c = 0; c < classes.size(); ++c) {
    const auto& rc = classes[c];
    for (const auto& p : m.pictures) {
      const std::string& svg = svgs[p.name];
      if (svg.empty()) continue;
      // Hashing the SVG text rather than the recipe means a code change that yields the same
      // drawing redraws nothing. The pixel size tells the classes apart.
      std::string h = hexHash(hashString(
          svg + "|" + std::to_string(p.pixelWidth(rc.scale)) + "x" + std::to_string(p.pixelHeight(rc.scale)) +
          "|" + kPictureVersion));
      picHash[c][p.name] = h;
      if (opt.force || !stamps.fresh(rc.folder + "/" + p.name, h, root)) needPicture[c].insert(p.name);
    }
    for (const auto& a : m.atlases) {
      std::string all = std::string(kAtlasVersion) + std::to_string(kAtlasPadding);
      // Frame names, their order and their picture hashes all count, so one changed picture makes
      // its atlas stale.
      for (const auto& fr : a.frames) all += "|" + fr + "=" + picHash[c][fr];
      std::string h = hexHash(hashString(all));
      atlasHash[c][a.stem] = h;
      // Texture and plist share one hash and are rebuilt together, because the plist holds
      // positions within that very texture.
      bool fresh = stamps.fresh(rc.folder + "/" + a.plistName(), h, root) &&
                   stamps.fresh(rc.folder + "/" + a.textureName(), h, root);
      if (opt.force || !fresh) needAtlas[c].insert(a.stem);
    }
  }

  std::vector<std::function<void()>> tasks;
  std::atomic<int> drawn{0};
  // Pictures: drawn when their own file is stale or their atlas is rebuilt.
  for (size_t c = 0; c < classes.size(); ++c) {
    for (const auto& p : m.pictures) {
      if (svgs[p.name].empty()) continue;
      bool forFile = needPicture[c].count(p.name) > 0;
      bool forAtlas = !p.atlas.empty() && needAtlas[c].count(p.atlas) > 0;
      if (!forFile && !forAtlas) continue;
      // Loop variables are captured by value because the task runs after the loop has moved on.
      // The pointer stays valid since m.pictures is not changed before generate() returns. The
      // lookups in svgs and picHash find existing keys, so they insert nothing while threads share
      // those maps.
      tasks.push_back([&, c, forFile, pic = &p] {
        const auto& rc = classes[c];
        std::string e;
        const int pw = pic->pixelWidth(rc.scale), ph = pic->pixelHeight(rc.scale);
        Surface s;
        if (!forFile) {
          // Only its atlas is stale: the picture's own file is up to date.
          s = readPng((fs::path(root) / rc.folder / pic->name).string());
          // An unreadable or wrongly sized file is dropped here and the picture is rendered again
          // for the atlas, without rewriting the file.
          if (s && (width(s) != pw || height(s) != ph)) s = nullptr;
        }
        if (!s) {
          s = renderSvg(svgs[pic->name], pw, ph, e);
          if (!s) {
            errors.add(pic->name + " (" + rc.folder + "): " + e);
            return;
          }
          drawn++;
        }
        if (forFile) {
          std::string rel = rc.folder + "/" + pic->name;
          if (writePng(s, (fs::path(root) / rel).string(), e)) stamps.set(rel, picHash[c][pic->name]);
          else errors.add(e);
        }
        // Threads insert into the same class's map, hence one lock per class. A picture whose file
        // could not be written is still stored, so its atlas can be built.
        std::lock_guard<std::mutex> lock(renderedMu[c]);
        rendered[c][pic->name] = s;
      });
    }
  }

  // Fonts: the TrueType files are copied to the root; bitmap fonts are drawn
  // once and written into every class folder (see Fonts.h for why the same).
  std::atomic<int> fontsBuilt{0}, fontsKept{0};
  std::map<std::string, std::string> ttfPaths;
  for (const auto& t : m.ttfs) ttfPaths[t.name] = t.source;
  for (const auto& t : m.ttfs) {
    tasks.push_back([&, t] {
      std::string bytes = readFile(t.source);
      if (bytes.empty()) {
        errors.add(t.name + ": cannot read " + t.source + " (install " + t.package + ")");
        return;
      }
      std::string h = hexHash(hashString(bytes));
      if (!opt.force && stamps.fresh(t.name, h, root)) {
        fontsKept++;
        return;
      }
      std::string e;
      if (writeText((fs::path(root) / t.name).string(), bytes, e)) {
        stamps.set(t.name, h);
        fontsBuilt++;
      } else {
        errors.add(e);
      }
    });
  }
  for (const auto& bf : m.bitmapFonts) {
    tasks.push_back([&, bf] {
      std::string ttf = ttfPaths[bf.face];
      // The bytes of the TrueType file are part of the hash, so replacing the face redraws the
      // bitmap fonts made from it.
      std::string h = hexHash(hashString(readFile(ttf) + "|" + bf.face + "|" + std::to_string(bf.pixelSize) +
                                         "|" + bf.style + "|" + bf.chars + "|" + kFontVersion));
      // One stale or missing copy in any class folder causes the font to be redrawn and written to
      // all of them.
      bool fresh = !opt.force;
      for (const auto& rc : classes)
        fresh = fresh && stamps.fresh(rc.folder + "/" + bf.name, h, root) &&
                stamps.fresh(rc.folder + "/" + fontPageName(bf.name), h, root);
      if (fresh) {
        fontsKept++;
        return;
      }
      FontOutput out;
      std::string e;
      if (!buildBitmapFont(bf, ttf, out, e)) {
        errors.add(bf.name + ": " + e);
        return;
      }
      for (const auto& rc : classes) {
        std::string dir = (fs::path(root) / rc.folder).string();
        if (writeText(dir + "/" + bf.name, out.fnt, e) && writePng(out.page, dir + "/" + out.pageName, e)) {
          stamps.set(rc.folder + "/" + bf.name, h);
          stamps.set(rc.folder + "/" + out.pageName, h);
        } else {
          errors.add(e);
        }
      }
      fontsBuilt++;
    });
  }

  // Sounds: rendering is cheap next to encoding, so the samples themselves
  // are the stamp.
  std::atomic<int> soundsBuilt{0}, soundsKept{0};
  // Sounds must stay the last tasks added, because the rotate below counts them from the end:
  // after 10 other tasks, 3 sounds move from places 10-12 to 0-2.
  for (const auto& snd : m.sounds) {
    tasks.push_back([&, snd] {
      Pcm pcm;
      if (!synthesise(snd.recipe, pcm)) {
        errors.add(snd.name + ": unknown sound recipe " + snd.recipe);
        return;
      }
      // The channel count goes in as well, since the same samples read as mono or stereo are
      // different sounds.
      std::string h = hexHash(hashBytes(pcm.samples.data(), pcm.samples.size() * sizeof(float),
                                        hashString(std::string(kSoundVersion) + std::to_string(pcm.channels))));
      std::string rel = snd.outputName();
      if (!opt.force && stamps.fresh(rel, h, root)) {
        soundsKept++;
        return;
      }
      std::string e;
      if (writeOgg(pcm, (fs::path(root) / rel).string(), snd.music, e)) {
        stamps.set(rel, h);
        soundsBuilt++;
      } else {
        errors.add(e);
      }
    });
  }
  // The music takes longest: start it first so the threads finish together.
  std::rotate(tasks.begin(), tasks.end() - static_cast<long>(m.sounds.size()), tasks.end());
  // This call is the barrier between the rounds: afterwards nothing writes to the rendered maps,
  // so the second round reads them without locks.
  runParallel(tasks, opt.jobs);
  // The list is reused; without clearing, the first round would run again.
  tasks.clear();

  // Atlases and galleries need the pictures of their class.
  std::atomic<int> atlasesBuilt{0}, galleries{0};
  for (size_t c = 0; c < classes.size(); ++c) {
    for (const auto& a : m.atlases) {
      if (!needAtlas[c].count(a.stem)) continue;
      tasks.push_back([&, c, atlas = &a] {
        const auto& rc = classes[c];
        std::vector<PackItem> items;
        for (const auto& fr : atlas->frames) {
          auto it = rendered[c].find(fr);
          if (it == rendered[c].end()) return;  // already reported
          items.push_back({fr, width(it->second), height(it->second)});
        }
        // Packing sets x and y in the items, which then serve both for painting and for the plist.
        // Pictures are found by name here, so the order of items does not matter.
        PackResult pr = pack(items, kAtlasPadding);
        Surface tex = makeSurface(pr.width, pr.height);
        cairo_t* cr = cairo_create(tex.get());
        for (const auto& it : items) {
          cairo_set_source_surface(cr, rendered[c].at(it.name).get(), it.x, it.y);
          cairo_paint(cr);
        }
        cairo_destroy(cr);
        std::string dir = (fs::path(root) / rc.folder).string();
        std::string e;
        if (writePng(tex, dir + "/" + atlas->textureName(), e) &&
            writeText(dir + "/" + atlas->plistName(), plistJson(atlas->textureName(), items), e)) {
          stamps.set(rc.folder + "/" + atlas->textureName(), atlasHash[c][atlas->stem]);
          stamps.set(rc.folder + "/" + atlas->plistName(), atlasHash[c][atlas->stem]);
          atlasesBuilt++;
        } else {
          errors.add(e);
        }
      });
    }
    if (opt.gallery) {
      std::string all = kGalleryVersion;
      // The map is sorted by name, so the same pictures give the same hash whatever their order in
      // the manifest.
      for (const auto& [n, h] : picHash[c]) all += "|" + n + "=" + h;
      std::string h = hexHash(hashString(all));
      std::string rel = "gallery-" + classes[c].folder + ".png";
      if (!opt.force && stamps.fresh(rel, h, root)) continue;
      tasks.push_back([&, c, h, rel] {
        const auto& rc = classes[c];
        // A copy for this task, because pictures are added to it below while atlas tasks may be
        // reading the shared map. It starts with what this run loaded or drew; the rest comes from
        // disk.
        std::map<std::string, Surface> pics = rendered[c];
        for (const auto& p : m.pictures)
          if (!pics.count(p.name)) {
            Surface s = readPng((fs::path(root) / rc.folder / p.name).string());
            if (s) pics[p.name] = s;
          }
        Surface g = buildGallery(m, rc.folder, rc.scale, pics);
        std::string e;
        if (writePng(g, (fs::path(root) / rel).string(), e)) {
          stamps.set(rel, h);
          galleries++;
        } else {
          errors.add(e);
        }
      });
    }
  }
  runParallel(tasks, opt.jobs);
  // A run that stops before this point leaves the old stamps, so its work is done again next time.
  stamps.save();

  int totalPics = 0;
  for (size_t c = 0; c < classes.size(); ++c) totalPics += static_cast<int>(picHash[c].size());
  int writtenPics = 0;
  for (size_t c = 0; c < classes.size(); ++c) writtenPics += static_cast<int>(needPicture[c].size());
  // This counts renderings, including those made only for an atlas, while kept counts files that
  // were not due for writing; the two can therefore overlap.
  rep.picturesDrawn = drawn;
  rep.picturesKept = totalPics - writtenPics;
  rep.atlasesBuilt = atlasesBuilt;
  // Atlases are counted per class, so 2 atlases in 3 classes make 6; a bitmap font counts once for
  // all classes.
  rep.atlasesKept = static_cast<int>(m.atlases.size() * classes.size()) - atlasesBuilt;
  rep.fontsBuilt = fontsBuilt;
  rep.fontsKept = fontsKept;
  rep.soundsBuilt = soundsBuilt;
  rep.soundsKept = soundsKept;
  rep.galleriesBuilt = galleries;
  rep.errors.insert(rep.errors.end(), errors.list.begin(), errors.list.end());
  rep.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return rep;
}

namespace {

Surface buildGallery(const Manifest& m, const std::string& cls, double scale,
                     const std::map<std::string, Surface>& pics) {
  // A cell leaves 10 pixels on each side of the thumbnail and 40 below it for the two lines of
  // text.
  const int cellW = 230, cellH = 250, thumbW = 210, thumbH = 210, cols = 10, headerH = 44, titleH = 70;
  // Sections: each atlas, then the plain files.
  std::vector<std::pair<std::string, std::vector<const Picture*>>> sections;
  for (const auto& a : m.atlases) {
    sections.push_back({a.plistName(), {}});
    // An unknown frame gives a null entry, which is later shown as an empty cell labelled "?".
    for (const auto& fr : a.frames) sections.back().second.push_back(m.findPicture(fr));
  }
  sections.push_back({"plain picture files", {}});
  for (const auto& p : m.pictures)
    if (p.atlas.empty()) sections.back().second.push_back(&p);
  int rows = 0;
  // Rounds up to full rows: 23 pictures give (23 + 9) / 10 = 3, and an empty section gives 0. The
  // drawing loop advances y by the same formula, so both must change together or the sheet gets
  // the wrong height.
  for (const auto& s : sections) rows += (static_cast<int>(s.second.size()) + cols - 1) / cols;
  int W = cols * cellW + 20, H = titleH + static_cast<int>(sections.size()) * headerH + rows * cellH + 20;
  Surface out = makeSurface(W, H);
  cairo_t* cr = cairo_create(out.get());
  cairo_set_source_rgb(cr, 0.09, 0.06, 0.14);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 30);
  cairo_set_source_rgb(cr, 1, 0.8, 0.45);
  cairo_move_to(cr, 14, 46);
  std::string title = "Nocturna pictures - " + cls + " (scale " + std::to_string(scale).substr(0, 5) + ")";
  cairo_show_text(cr, title.c_str());
  int y = titleH;
  for (const auto& [name, list] : sections) {
    cairo_set_source_rgb(cr, 0.55, 0.4, 0.85);
    cairo_rectangle(cr, 10, y + 8, W - 20, 2);
    cairo_fill(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 20);
    cairo_set_source_rgb(cr, 0.85, 0.75, 1);
    cairo_move_to(cr, 14, y + 34);
    cairo_show_text(cr, name.c_str());
    y += headerH;
    for (size_t i = 0; i < list.size(); ++i) {
      // Picture 13 lands in column 3 of row 1, so cx = 10 + 3 * 230 = 700 and cy = y + 250.
      int cx = 10 + static_cast<int>(i % cols) * cellW, cy = y + static_cast<int>(i / cols) * cellH;
      // Checkered backing shows transparency.
      for (int ty = 0; ty < thumbH; ty += 15)
        for (int tx = 0; tx < thumbW; tx += 15) {
          bool odd = ((tx / 15) + (ty / 15)) % 2;
          cairo_set_source_rgb(cr, odd ? 0.17 : 0.13, odd ? 0.13 : 0.1, odd ? 0.24 : 0.2);
          cairo_rectangle(cr, cx + 10 + tx, cy + ty, std::min(15, thumbW - tx), std::min(15, thumbH - ty));
          cairo_fill(cr);
        }
      const Picture* p = list[i];
      auto it = p ? pics.find(p->name) : pics.end();
      if (it != pics.end()) {
        double w = width(it->second), h = height(it->second);
        // Small pictures are not enlarged. One of 420 x 300 gets min(1, 0.5, 0.7) = 0.5 and is
        // drawn at 210 x 150, moved 30 down to sit in the middle.
        double s = std::min({1.0, thumbW / w, thumbH / h});
        cairo_save(cr);
        cairo_translate(cr, cx + 10 + (thumbW - w * s) / 2, cy + (thumbH - h * s) / 2);
        cairo_scale(cr, s, s);
        cairo_set_source_surface(cr, it->second.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
      }
      cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
      cairo_set_font_size(cr, 13);
      cairo_set_source_rgb(cr, 0.92, 0.9, 0.98);
      std::string label = p ? p->name : "?";
      cairo_text_extents_t ext;
      cairo_text_extents(cr, label.c_str(), &ext);
      if (ext.width > cellW - 6) {
        // Shrinks a long name to fit: a width of 448 gives 13 * 224 / 448 = 6.5. It is measured
        // again because centring needs the new width. The local name hides the filesystem alias
        // inside this block.
        double fs = 13 * (cellW - 6) / ext.width;
        cairo_set_font_size(cr, fs);
        cairo_text_extents(cr, label.c_str(), &ext);
      }
      cairo_move_to(cr, cx + (cellW - ext.width) / 2, cy + thumbH + 18);
      cairo_show_text(cr, label.c_str());
      if (it != pics.end()) {
        // Shows the picture's real pixel size, not that of the thumbnail.
        std::string dims = std::to_string(width(it->second)) + " x " + std::to_string(height(it->second));
        cairo_set_font_size(cr, 11);
        cairo_set_source_rgb(cr, 0.6, 0.55, 0.7);
        cairo_text_extents(cr, dims.c_str(), &ext);
        cairo_move_to(cr, cx + (cellW - ext.width) / 2, cy + thumbH + 33);
        cairo_show_text(cr, dims.c_str());
      }
    }
    y += ((static_cast<int>(list.size()) + cols - 1) / cols) * cellH;
  }
  cairo_destroy(cr);
  return out;
}

}  // namespace

}  // namespace assetgen
