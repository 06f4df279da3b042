#pragma once
// Faults the virtual controller can be told to show, for reliability tests
// and rehearsals: faults of the line (answers dropped, corrupted, split,
// delayed, garbage, silence) and controller states the tool must refuse (an
// unsupported model number, settings the settings page does not accept).
//
// Written as a SPEC: items separated by commas, each NAME or NAME=VALUE.
// "Every k-th" counts the answers the controller gives (1, 2, 3, ...).
// Times are milliseconds of real time on the line, never scaled by the
// process speed.
//
//   drop=K            send no answer to every K-th request
//   corrupt=K         every K-th answer with a wrong BCC
//   split=N           every answer written in N pieces (2..16), SPLITGAP apart
//   split=etx         every answer in two pieces: up to ETX, then the BCC alone
//   splitgap=MS       pause between pieces (default 120)
//   delay=MS[:K]      hold every (K-th) answer back for MS
//   garbage=K[:N]     N noise bytes (default 4) before every K-th answer
//   silent=FROM[:FOR] no answers from FROM ms after start, for FOR ms (forever
//                     without FOR), as with a pulled cable
//   restart=AT        the controller is power-cycled AT ms after start (control
//                     stopped, AT ended, write enable off)
//   swap=AT           from AT ms after start another device of the family
//                     answers (another model number), as with a cable moved
//                     to another controller
//   badmodel          answer an unsupported model number of the family
//   onoff, heatcool, direct, st, event, analog
//                     settings the settings page refuses: ON/OFF control,
//                     heating and cooling, direct action, ST on, event
//                     input 1 fitted and assigned, an analog input type

#include <cstdint>
#include <string>
#include <string_view>

namespace varnex::emu {

struct FaultPlan {
    // Line faults.
    int dropEvery = 0;          // 0: off
    int corruptEvery = 0;
    int splitPieces = 0;        // 0 or 1: answers whole
    bool splitAtEtx = false;
    int splitGapMs = 120;
    int delayMs = 0;
    int delayEvery = 1;
    int garbageEvery = 0;
    int garbageBytes = 4;
    std::int64_t silentFromMs = -1;   // -1: never
    std::int64_t silentForMs = -1;    // -1: for ever
    std::int64_t restartAtMs = -1;    // -1: never
    std::int64_t swapAtMs = -1;       // -1: never
    // Controller states, set once when the plan is applied.
    bool badModel = false;
    bool onOff = false;
    bool heatCool = false;
    bool directAction = false;
    bool stOn = false;
    bool eventAssigned = false;
    bool analogInput = false;

    bool HasLineFaults() const {
        return dropEvery > 0 || corruptEvery > 0 || splitPieces > 1 || splitAtEtx || delayMs > 0 ||
               garbageEvery > 0 || silentFromMs >= 0 || restartAtMs >= 0 || swapAtMs >= 0;
    }
};

// Parses a SPEC (see above) into `plan`, starting from defaults. False, with
// a reason naming the item, for an unknown name, a missing or bad value, or a
// count below 1; `plan` is then unchanged. An empty SPEC means no faults.
bool ParseFaultSpec(std::string_view spec, FaultPlan& plan, std::string& error);

// The SPEC syntax as help text, one item per line.
const char* FaultSpecHelp();

}  // namespace varnex::emu
