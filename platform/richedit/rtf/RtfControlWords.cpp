#include "platform/richedit/rtf/RtfControlWords.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace rtf {

namespace {

// Open addressing over a power-of-two table, keyed by the word's letters packed into three 64-bit
// numbers: every word of a document is looked up, and this costs a few instructions and one
// comparison. Words the reader knows have at most 24 letters; a longer one is unknown at once.
class CWordTable {
 public:
  CWordTable();
  const CWordInfo& Find(std::string_view szWord) const {
    if (szWord.size() > kMaxKnownLength) return m_unknown;
    const CKey key = KeyOf(szWord);
    for (std::size_t i = Hash(key) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
      const int nEntry = m_slots[i];
      if (nEntry < 0) return m_unknown;
      const CEntry& entry = m_entries[static_cast<std::size_t>(nEntry)];
      if (entry.key.n[0] == key.n[0] && entry.key.n[1] == key.n[1] && entry.key.n[2] == key.n[2])
        return entry.info;
    }
  }

 private:
  static constexpr std::size_t kSlots = 1024;  // at least twice the words, for short probes
  static constexpr std::size_t kMaxKnownLength = 24;
  struct CKey {
    uint64_t n[3] = {};
  };
  struct CEntry {
    CKey key;
    CWordInfo info;
  };

  // Letters are never 0, so the padding tells words of different lengths apart.
  static CKey KeyOf(std::string_view szWord) {
    CKey key;
    for (std::size_t i = 0; i < szWord.size(); ++i)
      key.n[i / 8] |= static_cast<uint64_t>(static_cast<unsigned char>(szWord[i])) << (i % 8 * 8);
    return key;
  }
  static std::size_t Hash(const CKey& key) {
    const uint64_t nMixed =
        (key.n[0] ^ ((key.n[1] ^ (key.n[2] * 0xc2b2ae3d27d4eb4full)) * 0x9e3779b97f4a7c15ull)) *
        0xff51afd7ed558ccdull;
    return static_cast<std::size_t>(nMixed >> 40);
  }
  void Add(std::string_view szName, EWord eWord, char16_t ch = 0);

  std::vector<CEntry> m_entries;
  std::array<int16_t, kSlots> m_slots;
  CWordInfo m_unknown;
};

void CWordTable::Add(std::string_view szName, EWord eWord, char16_t ch) {
  if (szName.size() > kMaxKnownLength) std::abort();  // the table itself is wrong
  const CEntry entry{KeyOf(szName), CWordInfo{eWord, ch}};
  std::size_t i = Hash(entry.key) & (kSlots - 1);
  while (m_slots[i] >= 0) i = (i + 1) & (kSlots - 1);
  m_slots[i] = static_cast<int16_t>(m_entries.size());
  m_entries.push_back(entry);
}

// The words by name; the kinds of underline and the destinations without text follow
// in lists of their own.
struct CWordName {
  std::string_view szName;
  EWord eWord;
  char16_t ch = 0;
};

constexpr CWordName kWords[] = {
    {"rtf", EWord::Rtf},
    {"urtf", EWord::Rtf},
    {"ansi", EWord::Ansi},
    {"mac", EWord::Mac},
    {"pc", EWord::Pc},
    {"pca", EWord::Pca},
    {"ansicpg", EWord::AnsiCpg},
    {"deff", EWord::Deff},
    {"fonttbl", EWord::FontTable},
    {"colortbl", EWord::ColourTable},
    {"f", EWord::Font},
    {"fcharset", EWord::Charset},
    {"cpg", EWord::Cpg},
    {"red", EWord::Red},
    {"green", EWord::Green},
    {"blue", EWord::Blue},
    {"plain", EWord::Plain},
    {"fs", EWord::FontSize},
    {"b", EWord::Bold},
    {"i", EWord::Italic},
    {"ulnone", EWord::UnderlineNone},
    {"strike", EWord::Strike},
    {"striked", EWord::Strike},
    {"v", EWord::Hidden},
    {"cf", EWord::Colour},
    {"highlight", EWord::Highlight},
    {"cb", EWord::Highlight},
    {"chcbpat", EWord::Highlight},
    {"pard", EWord::Pard},
    {"par", EWord::Par},
    {"page", EWord::Par},
    {"sect", EWord::Par},
    {"row", EWord::Par},
    {"line", EWord::Line},
    {"tab", EWord::Tab},
    {"cell", EWord::Cell},
    {"nestcell", EWord::NestCell},
    {"nestrow", EWord::NestRow},
    {"nesttableprops", EWord::NestTableProps},
    {"li", EWord::LeftIndent},
    {"fi", EWord::FirstIndent},
    {"ri", EWord::RightIndent},
    {"ql", EWord::AlignLeft},
    {"qc", EWord::AlignCentre},
    {"qr", EWord::AlignRight},
    {"qj", EWord::AlignJustify},
    {"sa", EWord::SpaceAfter},
    {"sb", EWord::SpaceBefore},
    {"u", EWord::Unicode},
    {"uc", EWord::UnicodeCount},
    {"emdash", EWord::Char, u'\u2014'},
    {"endash", EWord::Char, u'\u2013'},
    {"bullet", EWord::Char, u'\u2022'},
    {"lquote", EWord::Char, u'\u2018'},
    {"rquote", EWord::Char, u'\u2019'},
    {"ldblquote", EWord::Char, u'\u201c'},
    {"rdblquote", EWord::Char, u'\u201d'},
    {"emspace", EWord::Char, u'\u2003'},
    {"enspace", EWord::Char, u'\u2002'},
    {"qmspace", EWord::Char, u'\u2005'},
    {"zwj", EWord::Char, u'\u200d'},
    {"zwnj", EWord::Char, u'\u200c'},
    {"ltrmark", EWord::Char, u'\u200e'},
    {"rtlmark", EWord::Char, u'\u200f'},
    {"chftn", EWord::FootnoteMark},
    {"pict", EWord::Picture},
    {"pngblip", EWord::PngBlip},
    {"jpegblip", EWord::JpegBlip},
    {"dibitmap", EWord::DiBitmap},
    {"wbitmap", EWord::WBitmap},
    {"wmetafile", EWord::Metafile},
    {"emfblip", EWord::EmfBlip},
    {"macpict", EWord::Metafile},
    {"pmmetafile", EWord::Metafile},
    {"picw", EWord::PicW},
    {"pich", EWord::PicH},
    {"picwgoal", EWord::PicWGoal},
    {"pichgoal", EWord::PicHGoal},
    {"picscalex", EWord::PicScaleX},
    {"picscaley", EWord::PicScaleY},
    {"wbmbitspixel", EWord::BitsPixel},
    {"wbmwidthbytes", EWord::WidthBytes},
    {"field", EWord::Field},
    {"fldinst", EWord::FieldInst},
    {"fldrslt", EWord::FieldResult},
    {"object", EWord::Object},
    {"objclass", EWord::ObjClass},
    {"objdata", EWord::ObjData},
    {"objw", EWord::ObjW},
    {"objh", EWord::ObjH},
    {"result", EWord::Result},
    // Groups whose content is ordinary text for a reader that knows no better.
    {"shppict", EWord::PassThrough},
    {"shprslt", EWord::PassThrough},
    // \upr holds a text twice: in the code page, then in Unicode under \*\ud; the Unicode
    // spelling is read and the other skipped.
    {"upr", EWord::Upr},
    {"ud", EWord::Ud},
    {"bin", EWord::Bin},
};

CWordTable::CWordTable() {
  m_slots.fill(-1);
  for (const CWordName& word : kWords) Add(word.szName, word.eWord, word.ch);
  for (std::string_view name :
       {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
        "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
    Add(name, EWord::Underline);
  // Destinations that carry no text of the document, or only a stand-in for what this reader
  // reads otherwise (\nonesttables repeats nested tables for readers without them).
  for (std::string_view name : {"stylesheet",
                                "info",
                                "header",
                                "headerl",
                                "headerr",
                                "headerf",
                                "footer",
                                "footerl",
                                "footerr",
                                "footerf",
                                "footnote",
                                "annotation",
                                "atnid",
                                "atnauthor",
                                "xe",
                                "tc",
                                "txe",
                                "rxe",
                                "pn",
                                "pnseclvl",
                                "listtable",
                                "listoverridetable",
                                "revtbl",
                                "rsidtbl",
                                "generator",
                                "filetbl",
                                "colorschememapping",
                                "themedata",
                                "datastore",
                                "latentstyles",
                                "pgdsctbl",
                                "template",
                                "comment",
                                "doccomm",
                                "author",
                                "operator",
                                "title",
                                "subject",
                                "keywords",
                                "buptim",
                                "creatim",
                                "printim",
                                "revtim",
                                "nonshppict",
                                "falt",
                                "panose",
                                "fonttype",
                                "fontemb",
                                "fontfile",
                                "private",
                                "objalias",
                                "objsect",
                                "objname",
                                "objtime",
                                "bkmkstart",
                                "bkmkend",
                                "shpinst",
                                "sp",
                                "sn",
                                "sv",
                                "picprop",
                                "blipuid",
                                "mmathPr",
                                "xmlnstbl",
                                "userprops",
                                "wgrffmtfilter",
                                "fldtype",
                                "docvar",
                                "ftnsep",
                                "ftnsepc",
                                "ftncn",
                                "aftnsep",
                                "aftnsepc",
                                "aftncn",
                                "background",
                                "nonesttables"})
    Add(name, EWord::SkipDestination);
}

}  // namespace

const CWordInfo& FindControlWord(std::string_view szWord) {
  static const CWordTable table;
  return table.Find(szWord);
}

}  // namespace rtf
