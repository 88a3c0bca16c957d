# Test cases that the Windows build under Wine runs only once the engine gives the very same scores on every
# platform: until then MinGW's atan2, sin, cos, exp, log, pow and hypot differ from glibc's in the last bits and
# the golden scores move. Each entry is a GoogleTest filter pattern; the Wine run leaves them out and lists them.
# Empty this list when the engine's own arithmetic has landed.
set(GATEPASS_WINE_PENDING
    GoldenScores.ExtractionAndAllPairsOfASmallSetAreUnchanged
    GoldenScores.NamedPairsScoreExactlyAsRecorded
    GoldenScores.RandomMinutiaeSetsOfEverySizeScoreAsRecorded
)
if(GATEPASS_WINE_PENDING)
    list(JOIN GATEPASS_WINE_PENDING " " pending)
    message(STATUS "Wine run leaves out, pending the engine's platform-independent arithmetic: ${pending}")
endif()
