#pragma once

#include <QString>
#include <array>

namespace gp::users {

struct RightBox {
    const char* caption;
    const char* column;
};

// The program boxes in their index order, and the two "Kartu Piutang" sub-rights. The finance applications read
// these columns of TBLUSER, so the names are fixed.
inline constexpr std::array<RightBox, 24> kProgramRights{{
    {"Table Master", "accTABLE"},
    {"K H S", "accKHS"},
    {"Sales", "accSALES"},
    {"Kasir", "accKASIR"},
    {"Collection Cash", "accCOLLCASH"},
    {"Kwitansi", "accKWITANSI"},
    {"Asuransi", "accASURANSI"},
    {"Bpkb", "accBPKB"},
    {"Klaim", "accKLAIM"},
    {"TB", "accTB"},
    {"ADM", "accADM"},
    {"Utility", "accUTILITY"},
    {"Sistem", "accSISTEM"},
    {"A P", "accAP"},
    {"Kartu Piutang", "accKP"},
    {"Report", "accREPORT"},
    {"APPL CS", "accAPPLCS"},
    {"APPL LEGAL", "accAPPLLEGAL"},
    {"TABLE VCR", "accTABLEVCR"},
    {"ADM-AR", "accADMAR"},
    {"BONUS", "accBONUS"},
    {"STNK", "accSTNK"},
    {"WO", "accWO"},
    {"PK", "accPK"},
}};
inline constexpr std::array<RightBox, 2> kKartuPiutangRights{{{"Print", "accKP1"}, {"Convert Pdf", "accKP2"}}};
inline constexpr int kKartuPiutangBox = 14;

// Loading unticks boxes 0-18 only; the later boxes are set by the load that follows anyway.
inline constexpr int kBoxesClearedOnOpen = 19;

// The two statements a save runs. The reset names accGLKB and not accTABLEVCR, the set the other way round: the net
// effect is that every boxed right takes its box's state and accGLKB ends up 0.
inline constexpr std::array<const char*, 26> kResetColumns{
    "accTABLE", "accKHS", "accSALES",  "accKASIR",  "accCOLLCASH",  "accKWITANSI", "accASURANSI",
    "accBPKB",  "accPK",  "accKLAIM",  "accTB",     "accADM",       "accUTILITY",  "accSISTEM",
    "accAP",    "accKP",  "accREPORT", "accAPPLCS", "accAPPLLEGAL", "accGLKB",     "accBONUS",
    "accSTNK",  "accWO",  "accKP1",    "accKP2",    "accADMAR"};
inline constexpr std::array<const char*, 26> kSetColumns{
    "accTABLE", "accKHS",    "accSALES",  "accKASIR",     "accCOLLCASH", "accKWITANSI", "accASURANSI",
    "accBPKB",  "accKLAIM",  "accTB",     "accADM",       "accUTILITY",  "accSISTEM",   "accAP",
    "accKP",    "accREPORT", "accAPPLCS", "accAPPLLEGAL", "accADMAR",    "accBONUS",    "accSTNK",
    "accWO",    "accKP1",    "accKP2",    "accTABLEVCR",  "accPK"};

} // namespace gp::users
