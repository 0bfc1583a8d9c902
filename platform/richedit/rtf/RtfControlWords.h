// The control words the RTF reader acts on, looked up by name in a table made once.
#pragma once

#include <cstdint>
#include <string_view>

namespace rtf {

enum class EWord : uint8_t {
  Unknown,
  Rtf,
  Ansi,
  Mac,
  Pc,
  Pca,
  AnsiCpg,
  Deff,
  FontTable,
  ColourTable,
  Font,
  Charset,
  Cpg,
  Red,
  Green,
  Blue,
  Plain,
  FontSize,
  Bold,
  Italic,
  Underline,
  UnderlineNone,
  Strike,
  Hidden,
  Colour,
  Highlight,
  Pard,
  Par,
  Line,
  Tab,
  Cell,
  NestCell,
  NestRow,
  NestTableProps,
  LeftIndent,
  FirstIndent,
  RightIndent,
  AlignLeft,
  AlignCentre,
  AlignRight,
  AlignJustify,
  SpaceAfter,
  SpaceBefore,
  Unicode,
  UnicodeCount,
  Char,
  FootnoteMark,
  Picture,
  PngBlip,
  JpegBlip,
  DiBitmap,
  WBitmap,
  Metafile,
  EmfBlip,
  PicW,
  PicH,
  PicWGoal,
  PicHGoal,
  PicScaleX,
  PicScaleY,
  BitsPixel,
  WidthBytes,
  Field,
  FieldInst,
  FieldResult,
  Object,
  ObjClass,
  ObjData,
  ObjW,
  ObjH,
  Result,
  PassThrough,
  Upr,
  Ud,
  SkipDestination,
  Bin,
};

struct CWordInfo {
  EWord eWord = EWord::Unknown;
  char16_t ch = 0;  // the character of EWord::Char
};

// What a control word means to the reader; EWord::Unknown for any word it does not read.
const CWordInfo& FindControlWord(std::string_view szWord);

}  // namespace rtf
