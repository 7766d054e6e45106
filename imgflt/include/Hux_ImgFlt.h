/* Hux_ImgFlt: the image-processing filter library (QelImgPro).
 *
 * The records that cross the library boundary, their enumerators, the error
 * codes and step-mask bits, and the exported functions:
 *   pipeline      HUX_ImgFlt_Execute, HUX_ImgFlt_Execute_With_Distin_CLBW,
 *                 HUX_ImgFlt_Execute_Multi, ExportCheckParam
 *   decisions     ImgFlt_Distin_Blank, ImgFlt_Distin_CLBW
 *   tone, colour  ImgFltConvBlackLevel, ImgFltRGBtoOptGray,
 *                 ImgFltCalibColorLinear, ImgFltGetPaperGrayLevel,
 *                 HUX_ImgFlt_AdjustRGB, ImgProMTF
 *   colour mgmt.  HUX_ImgFlt_InitICM, HUX_ImgFlt_TerminateICM,
 *                 HUX_ImgFlt_TranslateColorICM
 *   files         ExportWriteFilterParam, ExportMyWriteImage
 *   geometry      ImgFltReversUpBottom, ImgFltChangeResolutionVerticalScan,
 *                 ImgFltChangeFilterResolution, ImgFltGetLcmScanDpi,
 *                 ImgFltSmoothFilter3x3, ImgFltIsSupportDskwCrpEnhMode
 *   colour ranges ImgFltMcdColor2Gray, RGB2HSVRange, ImgFltFreeOutRect
 *   two sides     ImgFltExecutePluralFunc, ImgFltRecognizeControlSheet,
 *                 ImgFlt_ComposeImg, ImgProDivideImage
 *   multi-crop    ImgProGetMultiCropInf, ImgProCropFromMulti,
 *                 ImgProDeleteMultiCropInf
 *   orientation   ImgFltIdrGetLcId, ImgFltIdrTerminate
 *
 * Records are laid out in their 32-bit form (pointers and handles 4 bytes):
 * the offsets asserted below hold whenever pointers are 4 bytes; here
 * pointers are native, so on a 64-bit build only the pointer-free records
 * keep their sizes. Results that no longer fit the caller's buffer are
 * movable global memory blocks (platform/global_memory.h) that the caller
 * frees with GlobalFree.
 *
 * Calls must not overlap: the library keeps module-wide state (the working
 * image slot of deskew and crop, the parameter dump's file name, the text
 * overlay's open faces, the lists of the regions and rectangle lists it
 * handed out, and the character recognition engine of automatic
 * orientation). */
#ifndef HUX_IMGFLT_H
#define HUX_IMGFLT_H

#include <stddef.h>
#include <stdint.h>

#if defined(__has_include)
#if __has_include(<platform/global_memory.h>)
#include <platform/global_memory.h>
#define HUX_IMGFLT_HAVE_GLOBAL_MEMORY 1
#endif
#endif
#ifndef HUX_IMGFLT_HAVE_GLOBAL_MEMORY
typedef void* HGLOBAL; /* same type as platform/global_memory.h declares */
#endif

#ifdef __cplusplus
#define HUX_IMGFLT_EXPORT extern "C" __attribute__((visibility("default")))
extern "C" {
#else
#define HUX_IMGFLT_EXPORT __attribute__((visibility("default")))
#endif

/* ---- Enumerators (stored in BYTE fields unless noted; values frozen) ---- */

enum {
  IMG_FLT_OFF = 0,
  IMG_FLT_ON = 1,
  IMG_FLT_SPECIFIED = 2 /* deskew, crop: the caller supplies the value */
};

enum { /* bitsPixel; 4 and 8 are also the colortoGray values */
  IMG_FLT_BITSPIXEL1 = 1,
  IMG_FLT_BITSPIXEL4 = 4,
  IMG_FLT_BITSPIXEL8 = 8,
  IMG_FLT_BITSPIXEL24 = 24
};

enum { IMG_FLT_UPDOWN_NORMAL = 0, IMG_FLT_UPDOWN_TURNOVER = 1 };

enum { IMG_FLT_COLOR_RGB = 0, IMG_FLT_COLOR_BGR = 1, IMG_FLT_COLOR_YCC = 2 };

enum { IMG_FLT_MEM_BNDRY16 = 16 /* not supported */, IMG_FLT_MEM_BNDRY32 = 32 };

enum {
  IMG_FLT_MEMAREA_ORGN = 0, /* the result is in pOrgImg */
  IMG_FLT_MEMAREA_NEW = 1   /* the result is in hOutBuff */
};

enum { IMG_FLT_FIXED_CENTER = 0, IMG_FLT_FIXED_LEFT = 1, IMG_FLT_FIXED_RIGHT = 2 };

enum {
  IMG_FLT_GAMMA_OFF = 0,
  IMG_FLT_GAMMA_CSTM = 1,
  IMG_FLT_GAMMA_STD = 2,
  IMG_FLT_GAMMA_CRT = 3
};

enum { IMG_FLT_COMP_BLACK = 0, IMG_FLT_COMP_WHITE = 1 };

enum { IMG_FLT_DETECT_NORMAL = 0, IMG_FLT_DETECT_ENHANCED = 1 };

enum {
  IMG_FLT_THRESHOLD = 0,
  IMG_FLT_HALFTONE = 1,
  IMG_FLT_DTH = 2,
  IMG_FLT_ASEPARATION = 3,
  IMG_FLT_BINARY_OFF = 99
};

enum {
  IMG_FLT_ERRDFSN = 0,
  IMG_FLT_BDITHER64 = 1,
  IMG_FLT_BDITHER16 = 2,
  IMG_FLT_DOT45 = 3,
  IMG_FLT_DOT0 = 4,
  IMG_FLT_CUSTOM_DITHER = 5
};

enum { IMG_FLT_RMVNS_WHITE = 0, IMG_FLT_RMVNS_BLACK = 1 };

enum { /* scannerID; 7 and 8 are not defined, model 9 has two values */
  SCANNER_MODEL_1 = 0,
  SCANNER_MODEL_2 = 1,
  SCANNER_MODEL_3 = 2,
  SCANNER_MODEL_4 = 3,
  SCANNER_MODEL_5 = 4,
  SCANNER_MODEL_6 = 5,
  SCANNER_MODEL_7 = 6,
  SCANNER_MODEL_8 = 9,
  SCANNER_MODEL_9 = 10,
  SCANNER_MODEL_9_ALT = 12,
  SCANNER_MODEL_10 = 11
};

enum { IMG_FLT_WLINE_NONE = 0, IMG_FLT_WLINE_LEFT = 1 };

enum {
  IMG_FLT_MTF_OFF = 0,
  IMG_FLT_MTF_NONE = 1,
  IMG_FLT_MTF_LOW = 2,
  IMG_FLT_MTF_MEDIUM = 3,
  IMG_FLT_MTF_HIGH = 4,
  IMG_FLT_MTF_SMOOTH = 5
};

enum {
  IMG_FLT_DROPOUT_WHITE = 0,
  IMG_FLT_DROPOUT_RED = 1,
  IMG_FLT_DROPOUT_GREEN = 2,
  IMG_FLT_DROPOUT_BLUE = 3
};

enum {
  IMG_FLT_BKGD_WHITE = 0,
  IMG_FLT_BKGD_BLACK = 1,
  IMG_FLT_BKGD_UNKNOWN = 2 /* not used by any filter */
};

enum { IMG_FLT_ANGLE_0 = 0, IMG_FLT_ANGLE_90 = 1, IMG_FLT_ANGLE_180 = 2, IMG_FLT_ANGLE_270 = 3 };

enum { IMG_FLT_SI_HUM = 0, IMG_FLT_SI_OR = 1, IMG_FLT_SI_XOR = 2 };

enum {
  STR_DIR_TOP_TO_BOTTOM = 0,
  STR_DIR_BOTTOM_TO_TOP = 1,
  STR_DIR_LEFT_TO_RIGHT = 2,
  STR_DIR_RIGHT_TO_LEFT = 3
};

enum {
  IMG_FLT_COMP_L1R2 = 0,
  IMG_FLT_COMP_L2R1 = 1,
  IMG_FLT_COMP_T1B2 = 2,
  IMG_FLT_COMP_T2B1 = 3
};

enum { IMG_FLT_DISTIN_TOBIN_FTH = 0, IMG_FLT_DISTIN_TOBIN_DTH = 1 };

/* CIM_INFO.mngKind: bits 0-3 select the colour operation, bit 4 the
 * judgement that HUX_ImgFlt_Execute_Multi runs before an output. */
enum {
  COLOR_NONE = 0,
  COLOR_CONVERT = 1,
  COLOR_EXTRACT = 2,
  COLOR_MASK = 4,
  COLOR_CUTOUT = 8,
  COLOR_JUDGE = 16,
  COLOR_JUDGE_CONVERT = 17
};

/* ---- Result codes (0 is success) ---- */

enum {
  IMG_FLT_SUCCESS = 0,
  IMG_FLT_ERR_GAMMA = 1,          /* gamma kind invalid, or gamma on 1 bit */
  IMG_FLT_ERR_WHITELEVEL = 2,     /* white level on a 1- or 24-bit image */
  IMG_FLT_ERR_THRESHOLD = 3,      /* fixed threshold not on 4/8/24 bit */
  IMG_FLT_ERR_HALFTONE = 4,       /* halftone not on 8/24 bit, or kind > 5 */
  IMG_FLT_ERR_SUBAREA = 5,        /* sub-area record or use invalid */
  IMG_FLT_ERR_DTH = 6,            /* dynamic threshold not allowed here */
  IMG_FLT_ERR_ASEPARATION = 7,    /* automatic separation not allowed here */
  IMG_FLT_ERR_NOISE = 8,          /* noise removal on a non-binary image */
  IMG_FLT_ERR_INVERT = 9,         /* invert of an unbinarized 24-bit image */
  IMG_FLT_ERR_MEMORY = 10,        /* global memory could not be allocated */
  IMG_FLT_ERR_UNSUPPORTED = 12,   /* unsupported image or parameter */
  IMG_FLT_ERR_DISTIN = 13,        /* distinction parameters missing or bad */
  IMG_FLT_ERR_SATURATION = 14,    /* saturation on a non-24-bit image */
  IMG_FLT_ERR_COLORTOGRAY = 16,   /* colour to grey not allowed here */
  IMG_FLT_ERR_ICM = 17,           /* a colour management function failed */
  IMG_FLT_ERR_PROFILE = 18,       /* colour profile file cannot be read */
  IMG_FLT_ERR_ROTATION = 19,      /* rotation of an unsupported depth */
  IMG_FLT_ERR_CHGRESOLUTION = 20, /* chgResolution above imgDpiX/imgDpiY */
  IMG_FLT_ERR_REGION = 22,        /* multi-crop region not created */
  IMG_FLT_ERR_DIVIDE = 23,        /* division of an unsupported depth */
  IMG_FLT_ERR_MULTICROP_INDEX = 24,
  IMG_FLT_ERR_DROPOUT = 25,       /* dropout grey not possible here */
  IMG_FLT_ERR_BACKUNIFORM = 26,   /* background uniforming not on 24 bit */
  IMG_FLT_ERR_IDR_LOAD = 27,      /* recognition engine not loaded */
  IMG_FLT_ERR_IDR_PAGE = 28,      /* recognition engine failed the page */
  IMG_FLT_ERR_IDR_UNLISTED = 29   /* unlisted engine error, logged */
};

/* ---- Step mask: bit n enables pipeline step n and its checks ---- */

#define IMG_FLT_STEP_DESKEW 0x000001u
#define IMG_FLT_STEP_CROP 0x000002u
#define IMG_FLT_STEP_CHGRESOLUTION 0x000004u
#define IMG_FLT_STEP_BACKUNIFORM 0x000008u
#define IMG_FLT_STEP_BORDER 0x000010u
#define IMG_FLT_STEP_WHITELEVEL 0x000020u
#define IMG_FLT_STEP_SATURATION 0x000040u
#define IMG_FLT_STEP_COLORTOGRAY 0x000080u
#define IMG_FLT_STEP_MTF 0x000100u
#define IMG_FLT_STEP_SRGB 0x000200u
#define IMG_FLT_STEP_GAMMA 0x000400u
#define IMG_FLT_STEP_BRIGHT 0x000800u
#define IMG_FLT_STEP_CONTRAST 0x001000u
#define IMG_FLT_STEP_BINARIZE 0x002000u
#define IMG_FLT_STEP_NOISE 0x004000u
#define IMG_FLT_STEP_MARGINFILL 0x008000u
#define IMG_FLT_STEP_INVERT 0x010000u
#define IMG_FLT_STEP_MIRROR 0x020000u
#define IMG_FLT_STEP_ROTATION 0x040000u
#define IMG_FLT_STEP_OVERLAY 0x080000u
#define IMG_FLT_STEP_DISTIN_CLBW 0x100000u
#define IMG_FLT_STEP_COLORMNG 0x200000u
#define IMG_FLT_STEP_HOLEREMOVAL 0x400000u
#define IMG_FLT_STEP_ORIENTATION 0x800000u

#define IMG_FLT_MASK_EXECUTE 0xCFFFFFu
#define IMG_FLT_MASK_EXECUTE_CLBW 0xDFFFFFu
#define IMG_FLT_MASK_MULTI_SOURCE 0x800007u
#define IMG_FLT_MASK_MULTI_OUTPUT 0x6FFFF8u

/* ---- Records ---- */

/* Image descriptor (96 bytes in the 32-bit layout). Rows are padded to
 * 4 bytes: stride = ((bitsPixel * dwWidth + 31) / 32) * 4; row 0 is the top
 * of the page unless dataUpDown says the rows are turned over. */
typedef struct HUX_IMG_INF {
  void* pOrgImg;        /* in/out: the caller's buffer */
  uint32_t dwWidth;     /* in/out: pixels */
  uint32_t dwHeight;    /* in/out: rows */
  uint8_t bitsPixel;    /* in/out: 1, 4, 8, 24 */
  uint8_t dataDIB;      /* ON: 40-byte header and palette before the rows */
  uint8_t dataUpDown;   /* IMG_FLT_UPDOWN_* */
  uint8_t orderRGB;     /* IMG_FLT_COLOR_* */
  uint8_t inLineAlign;  /* must be IMG_FLT_MEM_BNDRY32 */
  uint8_t outLineAlign; /* must be IMG_FLT_MEM_BNDRY32 */
  uint8_t outBuffKind;  /* out: IMG_FLT_MEMAREA_* */
  uint8_t reserved19;
  HGLOBAL hOutBuff;     /* out: the result when outBuffKind is NEW */
  uint32_t imgDpiX;     /* dots per inch */
  uint32_t imgDpiY;
  uint8_t reserved32[64]; /* copied with the record, never read */
} HUX_IMG_INF;

typedef struct HUX_SIZE {
  uint32_t cx;
  uint32_t cy;
} HUX_SIZE;

typedef struct HUX_POINT {
  uint32_t x;
  uint32_t y;
} HUX_POINT;

/* The page quadrilateral: topmost, bottommost, leftmost, rightmost point.
 * A rectangle is stored as t = l = (left, top), b = r = (right-1, bottom-1). */
typedef struct HUX_CROP_SQUARE {
  HUX_POINT t;
  HUX_POINT b;
  HUX_POINT l;
  HUX_POINT r;
} HUX_CROP_SQUARE;

/* Dynamic-threshold tuning values, one per dth_level (3 bytes). */
typedef struct DTH_PARAM {
  uint8_t clamp;
  uint8_t m;
  uint8_t n;
} DTH_PARAM;

/* A rectangle binarized with its own settings (348 bytes). */
typedef struct SUBAREA_PARAM {
  uint8_t enable; /* off / on */
  uint8_t reserved1[3];
  uint32_t dwLeft;
  uint32_t dwTop;
  uint32_t dwWidth;
  uint32_t dwHeight;
  uint8_t gamma; /* not used; must be off or on when enabled */
  uint8_t reserved21[3];
  uint8_t gamma_s[256]; /* not used */
  uint8_t binaryMode;   /* IMG_FLT_THRESHOLD or IMG_FLT_HALFTONE */
  uint8_t halftoneKind;
  uint8_t brightness; /* 0 = unset */
  uint8_t threshold;  /* 0 = unset */
  const uint8_t* pCustomDither; /* 64-byte matrix for IMG_FLT_CUSTOM_DITHER */
  uint8_t reserved288[60];
} SUBAREA_PARAM;

/* Text overlay (40 bytes), stamped by the pipeline before its rotation.
 * The text is UTF-8; bytes that are not UTF-8 make the step fail with 12
 * before anything is drawn, as does a character height above 4096 pixels.
 * The face is looked up by name with fontconfig: a name that no installed
 * face carries is drawn with the face fontconfig substitutes for it (its
 * best match, usually the default sans-serif face), null or empty with the
 * default face; characters the face lacks come from a face that has them.
 * bold asks for the face's bold weight (made bold when the face has none).
 * fontSize 0 is 12 point. A failure of the renderer or memory gives 10;
 * characters stamped before a failure stay. */
typedef struct SUPERIMPOSE_PARAM {
  const char* string;   /* NUL-terminated UTF-8 text; null = no overlay */
  uint32_t bndRectX;    /* tenths of a millimetre, low 16 bits used */
  uint32_t bndRectY;
  const char* fontName; /* NUL-terminated face name, or null */
  uint8_t fontColor[3]; /* blue, green, red */
  uint8_t reserved19;
  uint16_t fontSize;    /* pixels = (fontSize * imgDpiY + 360) / 720; 0 = default */
  uint8_t drawMode;     /* IMG_FLT_SI_* */
  uint8_t strAngle;     /* IMG_FLT_ANGLE_* */
  uint8_t strDir;       /* STR_DIR_* */
  uint8_t bold;
  uint8_t reserved26[14];
} SUPERIMPOSE_PARAM;

/* Filter parameter record (2064 bytes). Fields of later record versions are
 * read only when verNo is at least the version noted ("v5"). */
typedef struct HUX_IMG_FILTER_PARAM {
  uint16_t verNo;         /* 0 ... 9 */
  uint8_t deskew;         /* off / on / specified */
  uint8_t smoothing;      /* bilinear deskew rotation */
  HUX_SIZE fixedSize;     /* output size when deskew runs and crop is off */
  uint8_t reserved12[4];
  double deskewAngle;     /* in/out: radians */
  uint8_t crop;           /* off / on / specified */
  uint8_t fixedPosition;  /* IMG_FLT_FIXED_*; v2 */
  uint16_t rotAngle;      /* hundredths of a degree, 0 ... 35999; v5 */
  HUX_CROP_SQUARE cropSquare; /* in/out */
  uint8_t gamma;          /* IMG_FLT_GAMMA_* */
  uint8_t rotCut;         /* cut a rotation back to the input frame */
  uint8_t rotCrvcColor;   /* IMG_FLT_COMP_*: corners uncovered by rotation */
  uint8_t detectionLevel; /* IMG_FLT_DETECT_* */
  uint8_t gamma_r[256];   /* custom tone curves (IMG_FLT_GAMMA_CSTM) */
  uint8_t gamma_g[256];
  uint8_t gamma_b[256];
  uint8_t whiteLevel;
  uint8_t binaryMode;     /* IMG_FLT_THRESHOLD ... IMG_FLT_BINARY_OFF */
  int8_t bright;          /* 0 and -128: nothing */
  uint8_t threshold;      /* 0: nothing */
  int8_t contrast;        /* 0 and -128: nothing; v2 */
  uint8_t halftoneKind;
  uint8_t dth_level;      /* 0 ... 4 */
  uint8_t dth_mode;       /* not used */
  SUBAREA_PARAM subArea1;
  SUBAREA_PARAM subArea2;
  SUBAREA_PARAM subArea3;
  uint16_t noise_matrix;  /* 0 ... 6, 0 = off */
  uint8_t noise_kind;     /* IMG_FLT_RMVNS_* */
  uint8_t flip_H;
  uint8_t flip_V;         /* not used */
  uint8_t autoBdrRmvl;    /* used while verNo < 9 */
  uint8_t invert;
  uint8_t blackLevel;     /* 0 ... 128 */
  int16_t borderInterval; /* pixels; used while verNo < 9 */
  int8_t saturation;      /* 0 and -128: nothing */
  uint8_t scannerID;      /* SCANNER_MODEL_* */
  uint8_t reserved1896[4];
  uint8_t wLineLoc;       /* IMG_FLT_WLINE_*; dump only */
  uint8_t reserved1901[3];
  uint16_t wLineWidth;    /* dump only */
  uint8_t reserved1906[2];
  uint8_t mtf;            /* IMG_FLT_MTF_* */
  uint8_t led;            /* IMG_FLT_DROPOUT_* */
  uint8_t colortoGray;    /* off / IMG_FLT_BITSPIXEL4 / IMG_FLT_BITSPIXEL8 */
  uint8_t sRGB;
  uint8_t backUniform;    /* v6; bit 2 (value 4) from v9: two-level */
  uint8_t bkgdColor;      /* not used */
  uint16_t chgResolution; /* dpi, 0 = unchanged; v6 */
  SUPERIMPOSE_PARAM superImpose; /* v7 */
  const DTH_PARAM* pDthPrmTbl;   /* null, or five entries */
  uint16_t abrFromBottom; /* tenths of a millimetre */
  uint8_t holeRemoval;    /* v7 */
  uint8_t reserved1963;
  int32_t cropMargin;     /* tenths of a millimetre; v8 */
  const uint8_t* pCustomDither;
  uint16_t fillLeft;      /* tenths of a millimetre; v9 */
  uint8_t reserved1974[2];
  uint16_t fillTop;
  uint8_t reserved1978[2];
  uint16_t fillRight;
  uint8_t reserved1982[2];
  uint16_t fillBottom;
  uint8_t reserved1986[2];
  uint32_t bdrRmvlArea[4]; /* left, top, right, bottom; tenths of mm; v9 */
  uint8_t reserved2004[32];
  uint8_t autoBdrRmvl2;    /* v9 */
  uint8_t marginFill;      /* v9 */
  uint8_t autoOrientation; /* v9 */
  uint8_t reserved2039;
  uint32_t orientationLcid; /* v9 */
  uint16_t detectedAngle;   /* out: hundredths of a degree, 0xFFFF none; v9 */
  uint8_t reserved2046[2];
  int32_t idrError;         /* out: first engine error, 0 none; v9 */
  uint8_t reserved2052[12];
} HUX_IMG_FILTER_PARAM;

/* Blank-page decision (36 bytes). */
typedef struct DISTIN_BLANK {
  uint8_t toBinKind; /* IMG_FLT_DISTIN_TOBIN_FTH or _DTH */
  uint8_t threshold; /* fixed threshold; not 0 with FTH */
  uint16_t ratio;    /* 1 ... 500: hundredths of a percent */
  uint16_t ignWidth; /* pixels ignored on every side */
  uint8_t reserved6[30];
} DISTIN_BLANK;

typedef struct DISTIN_BLANK_RESULT { /* 24 bytes */
  uint32_t content;  /* 1: the page has content, 0: blank */
  uint8_t reserved4[4];
  double blackRatio; /* percent */
  double whiteRatio; /* percent */
} DISTIN_BLANK_RESULT;

/* Colour/monochrome decision (6 bytes). */
typedef struct DISTIN_CLBW {
  uint16_t colorRatio; /* 1 ... 5000: hundredths of a percent of coloured cells */
  uint16_t ignWidth;   /* pixels ignored on every side */
  uint8_t backDistin;  /* judge colours against the measured paper; filter verNo >= 4 */
  uint8_t endDistin;   /* examine the whole page; filter verNo >= 4 */
} DISTIN_CLBW;

typedef struct DISTIN_CLBW_RESULT { /* 16 bytes */
  uint32_t monochrome; /* 1: monochrome, 0: colour */
  uint8_t reserved4[4];
  double colorRatio;   /* percent */
} DISTIN_CLBW_RESULT;

/* Colour matrix of HUX_ImgFlt_AdjustRGB (40 bytes): out row i = (m[3i]
 * first + m[3i+1] second + m[3i+2] third) >> shift, clamped to 0 ... 255. */
typedef struct HUX_ADJUST_COEF {
  int32_t m[9];
  uint32_t shift;
} HUX_ADJUST_COEF;

/* Colour management (480 bytes). */
typedef struct HUX_RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} HUX_RECT;

typedef struct CIM_CLR_INDEX_INFO { /* 28 bytes */
  uint8_t srcClrIndexNum; /* 0 ... 8 */
  uint8_t dstClrIndexNo;  /* index into dstColor, 0 ... 2 */
  uint8_t reserved2[2];
  uint8_t srcClrIndexNo[8]; /* indexes into srcColor */
  uint8_t reserved12[16];
} CIM_CLR_INDEX_INFO;

typedef struct CIM_HSV_RANGE { /* 8 bytes */
  uint16_t Hlow;
  uint8_t Slow;
  uint8_t Vlow;
  uint16_t Hhigh;
  uint8_t Shigh;
  uint8_t Vhigh;
} CIM_HSV_RANGE;

typedef struct CIM_HSV_COLOR { /* 4 bytes */
  uint16_t H;
  uint8_t S;
  uint8_t V;
} CIM_HSV_COLOR;

typedef struct CIM_AREA_REC_INFO { /* 20 bytes, tenths of a millimetre */
  uint32_t minWidth;  /* low 16 bits used */
  uint32_t minHeight; /* low 16 bits used */
  uint32_t precision; /* low 16 bits used */
  int32_t offsetVer;
  int32_t offsetHor;
} CIM_AREA_REC_INFO;

typedef struct CIM_INFO {
  uint8_t mngKind;        /* COLOR_* */
  uint8_t reserved1;
  int16_t outJudgedClNo;  /* out: judged srcColor index, -1 none */
  uint8_t dstClrIndexInfoNum; /* 0 ... 8 */
  uint8_t reserved5[3];
  CIM_CLR_INDEX_INFO dstClrIndexInfo[8];
  uint8_t jdgClrIndexNo[8];
  uint8_t reserved240[16];
  CIM_HSV_RANGE srcColor[8];
  CIM_HSV_COLOR dstColor[3];
  HUX_RECT exceptRect; /* tenths of a millimetre */
  HUX_RECT judgeRect;  /* tenths of a millimetre; right/bottom 0 = edge */
  CIM_AREA_REC_INFO areaRecInfo;
  uint8_t reserved384[16];
  uint32_t jdgValidPixel;
  uint32_t jdgDiffPixel1st2nd;
  uint32_t outRectNum; /* out: at most 8 */
  HUX_RECT* pOutRect;  /* out: outRectNum rectangles; free with ImgFltFreeOutRect */
  uint8_t reserved416[64];
} CIM_INFO;


/* Control-sheet reading of one side (12 bytes). */
typedef struct RECOGNIZE_INFO {
  uint32_t bMirror; /* TRUE: the sheet image is mirrored (back side) */
  uint8_t rotKind;  /* IMG_FLT_ANGLE_*: where the mark line lies */
  uint8_t reserved5[3];
  uint32_t bInvert; /* TRUE: the mark is light on dark */
} RECOGNIZE_INFO;

/* Composition of two images into one (12 bytes). */
typedef struct HUX_COMPO_INF {
  uint8_t type;       /* IMG_FLT_COMP_L1R2 ... IMG_FLT_COMP_T2B1 */
  uint8_t intvlColor; /* IMG_FLT_COMP_BLACK or IMG_FLT_COMP_WHITE */
  uint16_t interval;  /* pixels of the band drawn over the seam */
  uint8_t rotAngle1;  /* IMG_FLT_ANGLE_* of the first image */
  uint8_t rotAngle2;  /* IMG_FLT_ANGLE_* of the second image */
  uint16_t maxWidth;  /* tenths of a millimetre */
  uint16_t maxHeight; /* tenths of a millimetre */
  uint8_t bySize;     /* ON: compose only a page within maxWidth x maxHeight */
  uint8_t reserved11;
} HUX_COMPO_INF;

/* PLURAL_RESULT.flags */
enum {
  PLURAL_CLBW_DONE = 1,      /* colour decision made (clbw holds it) */
  PLURAL_BLANK_DROPPED = 2,  /* the side is blank and was dropped */
  PLURAL_CONTROL_SHEET = 4,  /* controlSheet holds a recognised code */
  PLURAL_COMPOSED = 8,       /* both sides composed into the front's image */
  PLURAL_SIZE_REFUSED = 16,  /* composition refused by the size limit */
  PLURAL_ORIENTATION = 32    /* automatic orientation found an angle */
};

/* Result of one side of ImgFltExecutePluralFunc (144 bytes). */
typedef struct PLURAL_RESULT {
  DISTIN_CLBW_RESULT clbw;   /* colour decision */
  DISTIN_BLANK_RESULT blank; /* blank decision */
  uint32_t controlSheet;     /* control-sheet code, 0 none */
  HUX_IMG_INF image;         /* the side's result image */
  uint32_t flags;            /* PLURAL_* */
} PLURAL_RESULT;

/* A region (rectangle set) made by the library; only the library's
 * functions create and delete it. */
typedef struct HUX_REGION_* HRGN;

/* Documents found on one scan (16 bytes in the 32-bit layout). */
typedef struct MULTI_CROP_INF {
  uint32_t width;  /* size of the detection image the outlines refer to */
  uint32_t height;
  uint32_t count;  /* documents found */
  HRGN* regions;   /* count outlines, owned by the list */
} MULTI_CROP_INF;

/* ---- Exports ----
 * Unless a comment says otherwise an export returns 0 or a result code, never
 * frees a record, and on an error leaves the image as the steps before the
 * failing one made it (the caller should discard it). */

/* Runs the pipeline (mask IMG_FLT_MASK_EXECUTE) on one image.
 *   [in,out] img  descriptor; the result is described here on return:
 *                 in pOrgImg (outBuffKind ORGN) or in hOutBuff (NEW, the
 *                 caller frees it with GlobalFree)
 *   [in,out] prm  filter record; OUT fields (deskewAngle, cropSquare,
 *                 detectedAngle, idrError) are written; fixedPosition and
 *                 contrast are cleared when verNo < 2
 * Returns 0, a result code of a failing check or step, 10 when memory is
 * short, 12 for a null pointer or an image the library cannot address. */
HUX_IMGFLT_EXPORT int32_t HUX_ImgFlt_Execute(HUX_IMG_INF* img, HUX_IMG_FILTER_PARAM* prm);

/* Produces count filtered copies of one source image.
 *   [in,out] src   source; the shared geometric steps (mask
 *                  IMG_FLT_MASK_MULTI_SOURCE, run with prms[0] when it is not
 *                  null) change it in place or move it into its hOutBuff
 *   [in,out] prms  count filter-record pointers; an entry may be null (the
 *                  copy is delivered unfiltered); may be null when count is 0
 *   [in,out] cims  count CIM_INFO pointers or null; entries may be null
 *   [out]    outs  count descriptors; on success each holds its result in
 *                  hOutBuff (outBuffKind NEW, pOrgImg null); the caller frees
 *                  every handle with GlobalFree
 *   [in]     count number of outputs
 * Returns 0 or a result code; on an error every output's block is freed and
 * its pOrgImg and hOutBuff are null. A CIM_INFO whose mngKind has bit 4
 * (colour judgement) is judged on the source before its output: its
 * outJudgedClNo gets the judged srcColor index (-1 none) and the output
 * is processed with only the judged colour entry (none for -1); every
 * other field of the record is as the caller passed it afterwards. Colour
 * operations (mngKind bits 0-3) work on 24-bit outputs only: another
 * depth gives 12, and so does an entry naming a colour index that does
 * not exist (before any pixel changes). Rectangles found by the mask and
 * cut-out kinds are returned in pOutRect in the frame the output has after
 * its rotation; the caller releases the list with ImgFltFreeOutRect. A
 * later list for the same record (another entry, another call) replaces
 * and frees an earlier one; an entry that finds none sets outRectNum to 0
 * and leaves pOutRect. */
HUX_IMGFLT_EXPORT int32_t HUX_ImgFlt_Execute_Multi(HUX_IMG_INF* src, HUX_IMG_FILTER_PARAM* const* prms,
                                                   CIM_INFO* const* cims, HUX_IMG_INF* outs,
                                                   uint16_t count);

/* Checks a record against an image for the steps in mask, changing nothing.
 *   [in] img   descriptor (its pixels are not read)
 *   [in] prm   filter record
 *   [in] mask  step mask (IMG_FLT_STEP_* bits)
 * Returns 0 or the first failing check's code; 12 for a null pointer. */
HUX_IMGFLT_EXPORT int32_t ExportCheckParam(const HUX_IMG_INF* img, const HUX_IMG_FILTER_PARAM* prm,
                                           uint32_t mask);

/* Writes a parameter file (created or truncated; conventionally ".par"):
 * the 2224-byte block ("HuxImgFlt_Data", descriptor, filter record in their
 * 32-bit little-endian layout), the overlay text, the overlay font name and
 * the colour management record.
 *   [in] path  UTF-8 file path
 *   [in] img   descriptor, or null (96 zero bytes are written)
 *   [in] prm   filter record
 *   [in] cim   colour management record, or null (480 zero bytes)
 * Returns 1 on success, 0 when a pointer is null or the file cannot be
 * written. */
HUX_IMGFLT_EXPORT int32_t ExportWriteFilterParam(const char* path, const HUX_IMG_INF* img,
                                                 const HUX_IMG_FILTER_PARAM* prm, const CIM_INFO* cim);

/* Writes a packed DIB as a BMP file.
 *   [in]     img      descriptor: size, depth and resolution of the image
 *   [in]     path     UTF-8 file path
 *   [in,out] dib      packed DIB (header, palette, rows), or null for the
 *                     image's own buffer, which must then hold a DIB; its
 *                     header's resolution fields get imgDpiX/imgDpiY in
 *                     pixels per metre
 *   [in]     reverse  1: rows are written last row first
 * Returns 1 on success, 0 on failure (the reason is reported through the
 * library's diagnostic channel). */
HUX_IMGFLT_EXPORT int32_t ExportMyWriteImage(const HUX_IMG_INF* img, const char* path, void* dib,
                                             uint32_t reverse);

/* Reverses the order of the rows of the current image in place.
 *   [in,out] img  descriptor (the buffer it names is changed)
 * Returns 0, 10 when the scratch row cannot be allocated, 12 for a null
 * pointer or an image the library cannot address. */
HUX_IMGFLT_EXPORT int32_t ImgFltReversUpBottom(HUX_IMG_INF* img);

/* Runs the pipeline (mask IMG_FLT_MASK_EXECUTE_CLBW) with two records:
 * deskew, crop and orientation with prmMono, then the colour/monochrome
 * decision chooses prmMono (monochrome) or prmColour (colour) for the rest
 * of the run; deskewAngle and cropSquare are carried into the chosen one.
 *   [in,out] img        as HUX_ImgFlt_Execute
 *   [in,out] prmMono    filter record for a monochrome page
 *   [in,out] prmColour  filter record for a colour page
 *   [in]     distin     decision settings
 *   [out]    result     the decision
 * Returns 0 or a result code; 13 (after the geometric steps) when distin or
 * result is null or out of range or the image is not 24 bit; 12 when img,
 * prmMono or prmColour is null. */
HUX_IMGFLT_EXPORT int32_t HUX_ImgFlt_Execute_With_Distin_CLBW(HUX_IMG_INF* img, HUX_IMG_FILTER_PARAM* prmMono,
                                                              HUX_IMG_FILTER_PARAM* prmColour,
                                                              const DISTIN_CLBW* distin, DISTIN_CLBW_RESULT* result);

/* Blank-page decision on a binarized copy of the image (never changed).
 *   [in]  img     descriptor of a 1-, 4-, 8- or 24-bit image
 *   [in]  prm     filter record: only sRGB is read (24-bit pages)
 *   [in]  distin  threshold kind, threshold, ratio, ignored margin
 *   [out] result  content flag and the black and white ratios; zeroed
 *                 first
 * Returns 0; 13 for a null prm, distin or result or a record out of range;
 * 12 for a null img, an image the library cannot address or another
 * depth; 10 when the scratch image cannot be allocated. With [Blank]
 * filesaveResultBlank = 1 the ratios are appended to resultBlank.txt in
 * the temporary folder. */
HUX_IMGFLT_EXPORT int32_t ImgFlt_Distin_Blank(const HUX_IMG_INF* img, const HUX_IMG_FILTER_PARAM* prm,
                                              const DISTIN_BLANK* distin, DISTIN_BLANK_RESULT* result);

/* Colour/monochrome decision of a 24-bit image (never changed); the
 * sampling is reproducible: the same image gives the same answer.
 *   [in]  img     descriptor of a 24-bit image
 *   [in]  prm     filter record: verNo and sRGB are read
 *   [in]  distin  colour ratio, ignored margin, paper measurement, whole page
 *   [out] result  monochrome flag and colour ratio; zeroed first
 * Returns 0; 13 for a null prm, distin or result, a colorRatio outside
 * 1 ... 5000 or an image that is not 24 bit; 12 for a null img or an image
 * the library cannot address. With [CLBW] filesaveResultCLBW = 1 the ratio
 * is appended to resultCLBW.txt in the temporary folder. */
HUX_IMGFLT_EXPORT int32_t ImgFlt_Distin_CLBW(const HUX_IMG_INF* img, const HUX_IMG_FILTER_PARAM* prm,
                                             const DISTIN_CLBW* distin, DISTIN_CLBW_RESULT* result);

/* ---- Tone and colour ---- */

/* Black level after the tone curve a record would build.
 *   [in] model, bitsPixel, binaryMode  choose the built-in curve
 *   [in] gammaKind  1 custom (curve), 2 / 3 built-in, 4 the tenth built-in
 *                   curve, other values none
 *   [in] bright, contrast  bytes, 128 (and 0) neutral
 *   [in] curve      256 bytes for gammaKind 1, else may be null
 * Returns the converted black level, 10 ... 245. */
HUX_IMGFLT_EXPORT int32_t ImgFltConvBlackLevel(uint8_t model, uint8_t bitsPixel, uint8_t binaryMode,
                                               uint8_t gammaKind, uint8_t bright, uint8_t contrast,
                                               const uint8_t* curve);

/* 24-bit image to 8-bit grey: mask with bits 0-2 all set gives the
 * luminance, 1 the red channel, 4 the blue one, any other value green.
 *   [in,out] img  descriptor; bare rows are converted in place, a DIB gets
 *                 a grey palette and is copied back into pOrgImg (into
 *                 hOutBuff when its block was there)
 * Returns 0; 12 for a null img, an image that is not 24 bit or cannot be
 * addressed; 10 when memory is short. */
HUX_IMGFLT_EXPORT int32_t ImgFltRGBtoOptGray(HUX_IMG_INF* img, uint32_t mask);

/* Linear colour calibration of a 24-bit image for modes 10 and 12.
 * Returns 1 when applied; 0 (nothing changed) for another mode, depth or a
 * null or unaddressable image. */
HUX_IMGFLT_EXPORT int32_t ImgFltCalibColorLinear(HUX_IMG_INF* img, uint8_t mode);

/* Paper (background) grey level of a 24-bit image.
 *   [in]  img    descriptor (pixels are read only)
 *   [out] level  luminance of the paper colour, written only on success
 * Returns 1 when the paper colour was found, else 0. */
HUX_IMGFLT_EXPORT int32_t ImgFltGetPaperGrayLevel(const HUX_IMG_INF* img, uint8_t* level);

/* 3 x 3 colour matrix on the scanner's plane rows.
 *   [in,out] rows    layout 0: per line three planes of width bytes;
 *                    layout 1: per pair of lines four planes (third,
 *                    second of line 1, first, second of line 2), an odd
 *                    last line two planes (third, second)
 *   [in]     split   non-zero: pixels from width / 2 on use `second`
 *   [in]     first, second  coefficient records
 * Returns 0; the layout value for a layout other than 0 and 1; 12 for a null
 * pointer; 10 when memory is short. Layout 1 with fewer than 2 lines does
 * nothing. */
HUX_IMGFLT_EXPORT int32_t HUX_ImgFlt_AdjustRGB(uint8_t* rows, uint32_t width, uint32_t height, uint8_t layout,
                                               uint8_t split, const HUX_ADJUST_COEF* first,
                                               const HUX_ADJUST_COEF* second);

/* MTF sharpening alone, as the pipeline's step 10 does it.
 *   [in,out] img  descriptor; 8- and 24-bit images (4 bit for some models)
 *                 are filtered in place, the outer two tap spacings kept
 *   [in]     prm  mtf (level in bits 0-6, bit 7 wide taps), scannerID, led,
 *                 binaryMode, halftoneKind
 * Returns 0; 12 for a null pointer, an unaddressable image, a model above
 * 12, a dropout colour above 3 on the second and seventh models, or a
 * binary mode or halftone kind out of range; 10 when memory is short. */
HUX_IMGFLT_EXPORT int32_t ImgProMTF(HUX_IMG_INF* img, const HUX_IMG_FILTER_PARAM* prm);

/* ---- Colour management ----
 * The system colour management library ("mscms.dll", mscms.so here) is
 * loaded by HUX_ImgFlt_InitICM and kept until HUX_ImgFlt_TerminateICM
 * (module-wide state). */

/* Loads the library and looks up its eight functions. Returns 1 when the
 * library and all eight were found, else 0 (nothing stays loaded). */
HUX_IMGFLT_EXPORT int32_t HUX_ImgFlt_InitICM(void);

/* Unloads the library. Returns 0. */
HUX_IMGFLT_EXPORT int32_t HUX_ImgFlt_TerminateICM(void);

/* Converts a 24-bit image from a profile to sRGB, row by row in place.
 *   [in,out] img          descriptor of a 24-bit image (DIB or bare rows;
 *                         triplets in the order orderRGB says)
 *   [in]     profileName  file name in the system colour directory
 *   [in]     flag         must be 0
 * Returns 0; 17 for a non-zero flag, a library that is not loaded, or a
 * profile that cannot be opened, is not an RGB profile or gives no
 * transform; 18 when the profile file cannot be read; 12 for a null
 * pointer or an image that is not 24 bit; 10 when memory is short. */
HUX_IMGFLT_EXPORT int32_t HUX_ImgFlt_TranslateColorICM(HUX_IMG_INF* img, const char* profileName, uint32_t flag);

/* ---- Automatic orientation ----
 * The character recognition engine ("ocrmng.dll", ocrmng.so here) is
 * loaded on first use by automatic orientation (autoOrientation of a
 * version 9 record) or ImgFltIdrGetLcId, with one recognition session for
 * the locale last used, and kept until ImgFltIdrTerminate (module-wide
 * state). */

/* The locales the engine supports among 1041, 1033, 1036, 1031, 1040,
 * 1042, 1049, 1034, 1046, 2052, 1028 (in this order).
 *   [out] lcids  20 DWORDs: cleared, then the supported locales from the
 *                start
 * Returns their number; 0 when the engine cannot be loaded or lcids is
 * null. */
HUX_IMGFLT_EXPORT int32_t ImgFltIdrGetLcId(uint32_t* lcids);

/* Ends the engine's session and unloads it. Returns 0. */
HUX_IMGFLT_EXPORT int32_t ImgFltIdrTerminate(void);

/* Resolution and smoothing exports: see their contract comments in the
 * geometry family. Each returns 0 or a result code. */
HUX_IMGFLT_EXPORT int32_t ImgFltChangeResolutionVerticalScan(HUX_IMG_INF* img, uint16_t dpi,
                                                             uint16_t method);
HUX_IMGFLT_EXPORT int32_t ImgFltChangeFilterResolution(HUX_IMG_INF* img, uint16_t dpi);
HUX_IMGFLT_EXPORT int32_t ImgFltGetLcmScanDpi(uint8_t scannerModel, uint32_t dpi, uint32_t ratio);
HUX_IMGFLT_EXPORT int32_t ImgFltSmoothFilter3x3(HUX_IMG_INF* img, uint16_t strength);
/* Always 0: enhanced deskew/crop detection is not offered. */
HUX_IMGFLT_EXPORT int32_t ImgFltIsSupportDskwCrpEnhMode(void);

/* ---- Colour ranges ---- */

/* 24-bit colour to 8-bit grey dropping out (keep 0) or keeping only
 * (keep 1) up to six colour ranges.
 *   [in,out] img    descriptor of a 24-bit image, converted in place as
 *                   colour to grey does (a DIB gets the grey palette)
 *   [in]     keep   0: listed colours become `level`; 1: everything else
 *   [in]     table  six 8-byte entries: WORD Hlow, WORD Hhigh (256ths of
 *                   60 degrees, 0 ... 1535), BYTE Slow, Shigh, Vlow, Vhigh;
 *                   an entry with Hlow, Hhigh and Slow all 0 is skipped
 *   [in]     level  grey written for dropped pixels (0: 255); with a
 *                   non-zero level pixels brighter than it are never listed
 * Returns 0; 25 for an image that is not 24 bit or a DIB too small to be
 * converted in place; 10 when memory is short; 12 for a null img or
 * table or an image the library cannot address. */
HUX_IMGFLT_EXPORT int32_t ImgFltMcdColor2Gray(HUX_IMG_INF* img, int32_t keep, const uint8_t* table, int32_t level);

/* An RGB colour with a tolerance as an HSV range for a CIM_INFO.
 *   [in]  color  three values R, G, B (0 ... 255; larger ones are taken
 *                as 255)
 *   [out] low    H, S, V of the lower bound
 *   [out] high   H, S, V of the upper bound (Hhigh < Hlow: the hue range
 *                wraps past 359)
 *   [in]  kind   tolerance: 2 wide, 3 medium, anything else narrow
 * Null pointers are ignored (nothing is written). */
HUX_IMGFLT_EXPORT void RGB2HSVRange(const uint32_t* color, uint32_t* low, uint32_t* high, uint32_t kind);

/* Releases the rectangle list of a CIM_INFO and sets pOutRect to null and
 * outRectNum to 0. (The list is global memory the library keeps the handle
 * of; the caller has only its address.)
 * Returns 0; 12 for a null cim or a pOutRect the library did not make (it
 * is not freed, only cleared). */
HUX_IMGFLT_EXPORT int32_t ImgFltFreeOutRect(CIM_INFO* cim);

/* ---- Two sides, control sheets, composition, division ---- */

/* The two sides of a sheet processed together. Index 0 is the front, 1
 * the back; every pointer may be null where a side or record is absent.
 * Called with the front alone when it arrives, then with both sides (the
 * front counting as done: only the back is filtered in that call).
 *   [in,out] images   the two sides; a side's result stays described in
 *                     its descriptor and is copied into its result
 *   [in,out] prms     prms[2*i] first record of side i (colour), prms[2*i+1]
 *                     second (monochrome); the array may not be null
 *   [in]     clbw     colour decisions; [in] blank  blank decisions
 *   [in]     recognize control-sheet reading per side
 *   [in]     compo    composition of both sides (null: none)
 *   [out]    results  one per side (flags PLURAL_*)
 *   [in]     mode     1: the size limit is measured only when both sides
 *                     are given
 * The geometry found on the front is mirrored onto the back's first record
 * (deskew and crop become specified there). In the call with both sides
 * the front is not decided again: pass its result record of the first call,
 * whose decisions (clbw, blank, flags 1 and 2) are kept; a front dropped as
 * blank is not composed. A composed image is delivered
 * in the front result's descriptor (hOutBuff, the caller frees it) and
 * neither side's own descriptor changes for it.
 * Returns 0 or the first failing step's code; 12 when prms is null. Blank
 * sides and size refusals are results, not errors. */
HUX_IMGFLT_EXPORT int32_t ImgFltExecutePluralFunc(HUX_IMG_INF* const* images, HUX_IMG_FILTER_PARAM* const* prms,
                                                  const DISTIN_CLBW* const* clbw, const DISTIN_BLANK* const* blank,
                                                  const RECOGNIZE_INFO* const* recognize, const HUX_COMPO_INF* compo,
                                                  PLURAL_RESULT* const* results, uint32_t mode);

/* Reads the two-digit mark of a control sheet.
 *   [in] img     descriptor (pixels are read only)
 *   [in] mirror  non-zero: the image is a mirrored (back) side
 *   [in] rotKind IMG_FLT_ANGLE_*: the edge the mark line lies along
 *   [in] invert  non-zero: the mark is light on dark
 * Returns the code (first digit x 256 + second digit), or 0 when there is
 * no readable mark, the image cannot be addressed or memory is short. */
HUX_IMGFLT_EXPORT uint32_t ImgFltRecognizeControlSheet(const HUX_IMG_INF* img, uint32_t mirror, uint8_t rotKind,
                                                       uint32_t invert);

/* Joins two images side by side or one above the other.
 *   [in]  first, second  descriptors (read only); rows in either order
 *   [in]  compo          placement, turns, band over the seam
 *   [out] out            copy of first's descriptor with the new size and
 *                        depth (the larger of the two; the other image is
 *                        converted up); the result is in hOutBuff
 *                        (outBuffKind NEW, pOrgImg null), the caller frees it
 * Returns 0; 12 for a null pointer, an image the library cannot address,
 * images of different resolutions or a type or angle out of range; 19 for
 * an unsupported depth; 10 when memory is short. */
HUX_IMGFLT_EXPORT int32_t ImgFlt_ComposeImg(const HUX_IMG_INF* first, const HUX_IMG_INF* second,
                                            const HUX_COMPO_INF* compo, HUX_IMG_INF* out);

/* Splits an image into two halves (kind 1 left/right, 2 right/left, 3
 * top/bottom, 4 bottom/top; 0 nothing).
 *   [in,out] img     keeps its half (moved to the start of its buffer)
 *   [out]    out     the other half: a copy of img's descriptor whose
 *                    pixels are in hOutBuff (outBuffKind NEW, pOrgImg
 *                    null); the caller frees it
 *   [in]     unused  ignored
 * The halves are ceil(n / 2) wide (or high) and share the middle line of
 * an odd size. Returns 0; 23 for another kind or depth; 12 for a null
 * pointer or an image the library cannot address; 10 when memory is short
 * (nothing changed). */
HUX_IMGFLT_EXPORT int32_t ImgProDivideImage(HUX_IMG_INF* img, HUX_IMG_INF* out, void* unused, uint32_t kind);

/* ---- Multi-crop ---- */

/* Finds the documents lying on one scan.
 *   [in]     img   descriptor (pixels read only)
 *   [in]     prm   blackLevel (backing at or below it) and wLineLoc,
 *                  wLineWidth are read
 *   [in,out] info  any list it holds is deleted first; gets the documents
 *                  in the order of their topmost, then leftmost pixel, as
 *                  outlines in detection-image coordinates (top row 0)
 * Returns 0; 22 when an outline cannot be made into a region (too long,
 * or memory) and the list is left empty; 12 for a null pointer or an
 * image the library cannot address; 10 when memory is short. */
HUX_IMGFLT_EXPORT int32_t ImgProGetMultiCropInf(const HUX_IMG_INF* img, const HUX_IMG_FILTER_PARAM* prm,
                                                MULTI_CROP_INF* info);

/* Cuts document `index` out of the image it was found on.
 *   [in]  img    descriptor (read only)
 *   [in]  info   list made by ImgProGetMultiCropInf
 *   [out] out    copy of img's descriptor with the document's bounding
 *                box; parts of other documents inside it are painted black
 *                (the backing); pixels in hOutBuff (outBuffKind NEW,
 *                pOrgImg null), the caller frees it
 *   [in]  index  0 ... count - 1
 * Returns 0; 24 for an index out of range; 22 for a list the library did
 * not make; 12 for a null pointer or an image it cannot address; 10 when
 * memory is short. */
HUX_IMGFLT_EXPORT int32_t ImgProCropFromMulti(const HUX_IMG_INF* img, const MULTI_CROP_INF* info, HUX_IMG_INF* out,
                                              uint32_t index);

/* Deletes every region of the list, frees its array and sets count to 0
 * and regions to null; an empty list is fine (a second call does nothing).
 * Returns 0; 22 when a handle or the array was not made by the library
 * (that one is left alone, the others are deleted); 12 for a null info. */
HUX_IMGFLT_EXPORT int32_t ImgProDeleteMultiCropInf(MULTI_CROP_INF* info);

/* ---- Layout assertions ---- */

#ifdef __cplusplus
#define HUX_IMGFLT_ASSERT(c, m) static_assert(c, m)
#else
#define HUX_IMGFLT_ASSERT(c, m) _Static_assert(c, m)
#endif

/* Pointer-free records: the same bytes on every build. */
HUX_IMGFLT_ASSERT(sizeof(DTH_PARAM) == 3, "DTH_PARAM is 3 bytes");
HUX_IMGFLT_ASSERT(sizeof(HUX_SIZE) == 8, "HUX_SIZE is 8 bytes");
HUX_IMGFLT_ASSERT(sizeof(HUX_POINT) == 8, "HUX_POINT is 8 bytes");
HUX_IMGFLT_ASSERT(sizeof(HUX_CROP_SQUARE) == 32, "HUX_CROP_SQUARE is 32 bytes");
HUX_IMGFLT_ASSERT(sizeof(HUX_RECT) == 16, "HUX_RECT is 16 bytes");
HUX_IMGFLT_ASSERT(sizeof(CIM_CLR_INDEX_INFO) == 28, "CIM_CLR_INDEX_INFO is 28 bytes");
HUX_IMGFLT_ASSERT(offsetof(CIM_CLR_INDEX_INFO, srcClrIndexNo) == 4, "srcClrIndexNo at 4");
HUX_IMGFLT_ASSERT(sizeof(CIM_HSV_RANGE) == 8, "CIM_HSV_RANGE is 8 bytes");
HUX_IMGFLT_ASSERT(offsetof(CIM_HSV_RANGE, Hhigh) == 4, "Hhigh at 4");
HUX_IMGFLT_ASSERT(sizeof(CIM_HSV_COLOR) == 4, "CIM_HSV_COLOR is 4 bytes");
HUX_IMGFLT_ASSERT(sizeof(CIM_AREA_REC_INFO) == 20, "CIM_AREA_REC_INFO is 20 bytes");
HUX_IMGFLT_ASSERT(sizeof(HUX_ADJUST_COEF) == 40, "HUX_ADJUST_COEF is 40 bytes");
HUX_IMGFLT_ASSERT(sizeof(DISTIN_BLANK) == 36, "DISTIN_BLANK is 36 bytes");
HUX_IMGFLT_ASSERT(sizeof(DISTIN_BLANK_RESULT) == 24, "DISTIN_BLANK_RESULT is 24 bytes");
HUX_IMGFLT_ASSERT(offsetof(DISTIN_BLANK_RESULT, blackRatio) == 8, "blackRatio at 8");
HUX_IMGFLT_ASSERT(offsetof(DISTIN_BLANK_RESULT, whiteRatio) == 16, "whiteRatio at 16");
HUX_IMGFLT_ASSERT(sizeof(DISTIN_CLBW) == 6, "DISTIN_CLBW is 6 bytes");
HUX_IMGFLT_ASSERT(offsetof(DISTIN_CLBW, endDistin) == 5, "endDistin at 5");
HUX_IMGFLT_ASSERT(sizeof(DISTIN_CLBW_RESULT) == 16, "DISTIN_CLBW_RESULT is 16 bytes");
HUX_IMGFLT_ASSERT(sizeof(RECOGNIZE_INFO) == 12, "RECOGNIZE_INFO is 12 bytes");
HUX_IMGFLT_ASSERT(offsetof(RECOGNIZE_INFO, rotKind) == 4, "rotKind at 4");
HUX_IMGFLT_ASSERT(offsetof(RECOGNIZE_INFO, bInvert) == 8, "bInvert at 8");
HUX_IMGFLT_ASSERT(sizeof(HUX_COMPO_INF) == 12, "HUX_COMPO_INF is 12 bytes");
HUX_IMGFLT_ASSERT(offsetof(HUX_COMPO_INF, rotAngle1) == 4, "rotAngle1 at 4");
HUX_IMGFLT_ASSERT(offsetof(HUX_COMPO_INF, maxWidth) == 6, "maxWidth at 6");
HUX_IMGFLT_ASSERT(offsetof(HUX_COMPO_INF, bySize) == 10, "bySize at 10");
HUX_IMGFLT_ASSERT(offsetof(DISTIN_CLBW_RESULT, colorRatio) == 8, "colorRatio at 8");

#if UINTPTR_MAX == 0xFFFFFFFFu
/* The 32-bit layout the records are described with. */
HUX_IMGFLT_ASSERT(sizeof(HUX_IMG_INF) == 96, "HUX_IMG_INF is 96 bytes");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_INF, dwWidth) == 4, "dwWidth at 4");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_INF, dwHeight) == 8, "dwHeight at 8");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_INF, bitsPixel) == 12, "bitsPixel at 12");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_INF, outBuffKind) == 18, "outBuffKind at 18");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_INF, hOutBuff) == 20, "hOutBuff at 20");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_INF, imgDpiX) == 24, "imgDpiX at 24");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_INF, imgDpiY) == 28, "imgDpiY at 28");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_INF, reserved32) == 32, "reserved at 32");

HUX_IMGFLT_ASSERT(sizeof(SUBAREA_PARAM) == 348, "SUBAREA_PARAM is 348 bytes");
HUX_IMGFLT_ASSERT(offsetof(SUBAREA_PARAM, dwLeft) == 4, "dwLeft at 4");
HUX_IMGFLT_ASSERT(offsetof(SUBAREA_PARAM, gamma) == 20, "gamma at 20");
HUX_IMGFLT_ASSERT(offsetof(SUBAREA_PARAM, gamma_s) == 24, "gamma_s at 24");
HUX_IMGFLT_ASSERT(offsetof(SUBAREA_PARAM, binaryMode) == 280, "binaryMode at 280");
HUX_IMGFLT_ASSERT(offsetof(SUBAREA_PARAM, pCustomDither) == 284, "pCustomDither at 284");
HUX_IMGFLT_ASSERT(offsetof(SUBAREA_PARAM, reserved288) == 288, "reserved at 288");

HUX_IMGFLT_ASSERT(sizeof(SUPERIMPOSE_PARAM) == 40, "SUPERIMPOSE_PARAM is 40 bytes");
HUX_IMGFLT_ASSERT(offsetof(SUPERIMPOSE_PARAM, bndRectX) == 4, "bndRectX at 4");
HUX_IMGFLT_ASSERT(offsetof(SUPERIMPOSE_PARAM, fontName) == 12, "fontName at 12");
HUX_IMGFLT_ASSERT(offsetof(SUPERIMPOSE_PARAM, fontColor) == 16, "fontColor at 16");
HUX_IMGFLT_ASSERT(offsetof(SUPERIMPOSE_PARAM, fontSize) == 20, "fontSize at 20");
HUX_IMGFLT_ASSERT(offsetof(SUPERIMPOSE_PARAM, drawMode) == 22, "drawMode at 22");
HUX_IMGFLT_ASSERT(offsetof(SUPERIMPOSE_PARAM, bold) == 25, "bold at 25");

HUX_IMGFLT_ASSERT(sizeof(HUX_IMG_FILTER_PARAM) == 2064, "HUX_IMG_FILTER_PARAM is 2064 bytes");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, fixedSize) == 4, "fixedSize at 4");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, deskewAngle) == 16, "deskewAngle at 16");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, crop) == 24, "crop at 24");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, rotAngle) == 26, "rotAngle at 26");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, cropSquare) == 28, "cropSquare at 28");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, gamma) == 60, "gamma at 60");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, detectionLevel) == 63, "detectionLevel at 63");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, gamma_r) == 64, "gamma_r at 64");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, gamma_b) == 576, "gamma_b at 576");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, whiteLevel) == 832, "whiteLevel at 832");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, dth_mode) == 839, "dth_mode at 839");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, subArea1) == 840, "subArea1 at 840");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, subArea2) == 1188, "subArea2 at 1188");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, subArea3) == 1536, "subArea3 at 1536");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, noise_matrix) == 1884, "noise_matrix at 1884");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, blackLevel) == 1891, "blackLevel at 1891");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, borderInterval) == 1892, "borderInterval at 1892");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, scannerID) == 1895, "scannerID at 1895");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, wLineLoc) == 1900, "wLineLoc at 1900");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, wLineWidth) == 1904, "wLineWidth at 1904");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, mtf) == 1908, "mtf at 1908");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, backUniform) == 1912, "backUniform at 1912");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, chgResolution) == 1914, "chgResolution at 1914");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, superImpose) == 1916, "superImpose at 1916");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, pDthPrmTbl) == 1956, "pDthPrmTbl at 1956");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, abrFromBottom) == 1960, "abrFromBottom at 1960");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, holeRemoval) == 1962, "holeRemoval at 1962");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, cropMargin) == 1964, "cropMargin at 1964");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, pCustomDither) == 1968, "pCustomDither at 1968");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, fillLeft) == 1972, "fillLeft at 1972");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, fillTop) == 1976, "fillTop at 1976");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, fillRight) == 1980, "fillRight at 1980");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, fillBottom) == 1984, "fillBottom at 1984");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, bdrRmvlArea) == 1988, "bdrRmvlArea at 1988");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, autoBdrRmvl2) == 2036, "autoBdrRmvl2 at 2036");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, autoOrientation) == 2038, "autoOrientation at 2038");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, orientationLcid) == 2040, "orientationLcid at 2040");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, detectedAngle) == 2044, "detectedAngle at 2044");
HUX_IMGFLT_ASSERT(offsetof(HUX_IMG_FILTER_PARAM, idrError) == 2048, "idrError at 2048");

HUX_IMGFLT_ASSERT(sizeof(CIM_INFO) == 480, "CIM_INFO is 480 bytes");
HUX_IMGFLT_ASSERT(offsetof(CIM_INFO, outJudgedClNo) == 2, "outJudgedClNo at 2");
HUX_IMGFLT_ASSERT(offsetof(CIM_INFO, dstClrIndexInfoNum) == 4, "dstClrIndexInfoNum at 4");
HUX_IMGFLT_ASSERT(offsetof(CIM_INFO, dstClrIndexInfo) == 8, "dstClrIndexInfo at 8");
HUX_IMGFLT_ASSERT(offsetof(CIM_INFO, jdgClrIndexNo) == 232, "jdgClrIndexNo at 232");
HUX_IMGFLT_ASSERT(offsetof(CIM_INFO, srcColor) == 256, "srcColor at 256");
HUX_IMGFLT_ASSERT(offsetof(CIM_INFO, dstColor) == 320, "dstColor at 320");
HUX_IMGFLT_ASSERT(offsetof(CIM_INFO, exceptRect) == 332, "exceptRect at 332");
HUX_IMGFLT_ASSERT(offsetof(CIM_INFO, judgeRect) == 348, "judgeRect at 348");
HUX_IMGFLT_ASSERT(offsetof(CIM_INFO, areaRecInfo) == 364, "areaRecInfo at 364");
HUX_IMGFLT_ASSERT(offsetof(CIM_INFO, jdgValidPixel) == 400, "jdgValidPixel at 400");
HUX_IMGFLT_ASSERT(offsetof(CIM_INFO, outRectNum) == 408, "outRectNum at 408");
HUX_IMGFLT_ASSERT(offsetof(CIM_INFO, pOutRect) == 412, "pOutRect at 412");

HUX_IMGFLT_ASSERT(sizeof(PLURAL_RESULT) == 144, "PLURAL_RESULT is 144 bytes");
HUX_IMGFLT_ASSERT(offsetof(PLURAL_RESULT, blank) == 16, "blank at 16");
HUX_IMGFLT_ASSERT(offsetof(PLURAL_RESULT, controlSheet) == 40, "controlSheet at 40");
HUX_IMGFLT_ASSERT(offsetof(PLURAL_RESULT, image) == 44, "image at 44");
HUX_IMGFLT_ASSERT(offsetof(PLURAL_RESULT, flags) == 140, "flags at 140");
HUX_IMGFLT_ASSERT(sizeof(MULTI_CROP_INF) == 16, "MULTI_CROP_INF is 16 bytes");
HUX_IMGFLT_ASSERT(offsetof(MULTI_CROP_INF, regions) == 12, "regions at 12");
#endif

#undef HUX_IMGFLT_ASSERT

#ifdef __cplusplus
}
#endif

#endif
