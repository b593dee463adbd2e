// The renaming fixture of the port-name translator's tests, also the fuzz
// seeds of the renamer: a translation file, a block-uid file and parasitic
// lines over two elements of the current device, each line with the text the
// renamer writes for it.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct DSPF_PORT_NAME_FIXTURE {
    std::string translation;
    std::string block_uids;
    std::vector<std::pair<std::string, std::string>> lines;  // parasitic line, rewritten line
};

// `a` and `b` are element names as the routing graph gives them (upper case);
// the translation file writes them in lower case.
inline DSPF_PORT_NAME_FIXTURE dspf_port_name_fixture(const std::string& a, const std::string& b) {
    std::string la;
    std::string lb;
    for (const char c : a) la += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const char c : b) lb += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    DSPF_PORT_NAME_FIXTURE f;
    f.translation = "X1:A - " + la + " swa x\nbus - " + la + " swa x\nv - " + lb + " swb x\nfull[3] - " + lb +
                    " swb x\nfull - " + la + " swa x\nboth both " + la + " swa x\n- dn*x " + la +
                    " nosuch,sw1 x\n- mix<1> " + la + " sw1 x\nmix - " + lb + " sw2 x\nld2 - " + la +
                    " swa x\nld2 - nosuch swb x\nbuffer buf IN OUT sw1\np h32v27mx_d " + la + " sw1 x\n";
    f.block_uids = "u12 buf\n";
    const std::string x1 = "load,X1:A," + a + ",swa_dspf ";
    f.lines = {
        {"R12 X1:A n5 0.35", "R12 " + x1 + "n5 0.35 "},
        {"C3 X1:A 0 1e-15", "C3 " + x1 + "0 1e-15 "},
        {"*|I (X1:A X1 A I 0.001 1.0 2.0)", "*|I (" + x1 + "X1 A I 0.001 1.0 2.0) "},
        {"*|NET n5 0.01", "*|NET n5 0.01"},
        {"+ continuation", "+ continuation"},
        {"", ""},
        {" \t", ""},
        {"r1 bus[3] v<2> 5", "r1 load,bus[3]," + a + ",swa_dspf load,v<2>," + b + ",swb_dspf 5 "},
        {"R2 full[3] both", "R2 load,full[3]," + b + ",swb_dspf load,both," + a + ",swa_dspf "},
        {"R3 dn mix<1>", "R3 driver,dn," + a + ",sw1_dspf load,mix<1>," + b + ",sw2_dspf "},
        {"c4 ld2 u12:IN", "c4 load,ld2," + a + ",swa_dspf,INVALID_GID,swb_dspf internal_load,u12:IN,u12:OUT,sw1_dspf "},
        {"R5 u12:OUT x_v27reddrvo_1 2",
         "R5 internal_driver,u12:OUT,u12:OUT,sw1_dspf load,x_v27reddrvo_1,INVALID_GID,sw_v27_mux_drv_15_6_load_dspf "
         "2 "},
        // Lines without the fields they name are written unchanged.
        {"*|I", "*|I"},
        {"*|I X1:A", "*|I X1:A"},
        {"R6 X1:A", "R6 X1:A"},
    };
    return f;
}
