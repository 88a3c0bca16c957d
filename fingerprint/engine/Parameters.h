#pragma once

namespace gp::engine {

// Every tuning value of the engine, grouped by the stage it tunes. All distances are pixels at 500 dpi.

struct ImageLimits {
    int minSide = 64;         // smaller images are poor ("image too small")
    int maxSide = 2000;       // after rescaling to 500 dpi; larger are poor ("image too large")
    double minContrast = 6.0; // grey-level standard deviation below this is "blank or uniform image"
};

struct SegmentationParameters {
    int blockSize = 8;
    double varianceFraction = 0.3; // block stddev below this fraction of the image's high percentile is background
    double minStddev = 5.0;        // and never below this absolute grey-level spread
    // Blocks with less ridge-flow coherence are background. Low, because dotted, blotchy or faint prints have little
    // coherence in the raw image; the flow refined from the enhanced ridges is reliable there.
    double minCoherence = 0.1;
    int closeBlocks = 2;             // morphological closing radius (blocks)
    int erodeBorder = 4;             // pixels removed from the mask edge, where enhancement is unreliable
    double weakRidgeFraction = 0.35; // enhanced ridge amplitude below this fraction of the median is unreliable
    double amplitudeSmoothing = 8.0; // sigma of the amplitude averaging
};

struct OrientationParameters {
    double gradientSmoothing = 1.0;  // Gaussian sigma before the gradient
    double fieldSmoothing = 9.0;     // sigma of the doubled-angle field averaging
    double wideSmoothing = 22.0;     // a wider averaging, blended in where the flow is unclear...
    double wideBelowCoherence = 0.3; // ...at the normal scale: fully at coherence 0, not at all from this value up
    int angleBins = 16;              // quantisation used by the oriented filters
};

struct FrequencyParameters {
    double defaultPeriod = 9.0; // ridge period used where it cannot be measured
    double minPeriod = 5.0;
    double maxPeriod = 15.0;
    int blockSize = 16;
    int windowLength = 32;  // length of the oriented window the period is measured in
    double smoothing = 2.0; // sigma (blocks) of the period map averaging
};

struct EnhancementParameters {
    int alongRadius = 7; // smoothing along the ridge
    double alongSigma = 3.5;
    double acrossSigmaFactor = 0.5; // across-ridge band-pass width, times the local period
    int acrossRadius = 7;
};

struct BinarisationParameters {
    // Fragments smaller than this (pixels) are noise: valley pores and breaks inside a ridge would thin into false
    // bifurcation pairs and short loops, ridge dots into islands.
    int minValleyArea = 25;
    int minRidgeArea = 25;
};

struct ThinningParameters {
    int maxIterations = 40;
};

struct MinutiaeParameters {
    int traceLength = 10;    // skeleton pixels followed to measure a minutia's direction
    int borderDistance = 10; // minutiae closer than this to the mask edge are dropped
};

struct FilterParameters {
    int spurLength = 10;     // ending-bifurcation pairs joined by a shorter branch are spurs
    int gapDistance = 14;    // facing endings closer than this are a broken ridge
    double gapAngle = 0.7;   // radians from anti-parallel allowed for a broken ridge
    int bridgeDistance = 10; // bifurcation pairs this close are a bridge or a small hole
    int clusterRadius = 12;  // minutiae with too many neighbours this close are noise
    int clusterMax = 3;
    int maxMinutiae = 100; // keep the ones furthest from the mask edge beyond this
};

struct QualityParameters {
    int minForegroundPercent = 8;   // less fingerprint area than this is "finger not on the reader"
    int minForegroundPixels = 9000; // ~ 95x95 px at 500 dpi
    // Mean ridge-flow coherence over the mask below this is "no ridge pattern". The mask takes in the low-coherence
    // parts of dotted prints, so real prints come down to about 0.26 (FVC2000); noise is refused earlier, for its
    // tiny mask.
    double minCoherence = 0.2;
    int minMinutiae = 6; // fewer is "too few minutiae"
};

struct MatcherParameters {
    int neighbours = 6;      // edges per minutia, to its nearest neighbours
    int probeNeighbours = 6; // of which the probe uses the nearest few
    int allEdgesBelow = 0;   // prints with at most this many minutiae get edges to all neighbours in reach
    float minEdgeLength = 8.0f;
    float maxEdgeLength = 130.0f;
    float edgeLengthTolerance = 5.0f; // plus edgeLengthSlope of the length, for skin stretch
    float edgeLengthSlope = 0.06f;
    float edgeAngleTolerance = 0.35f; // radians
    int roots = 10;                   // best-voted minutia pairs tried as alignment anchors
    int minRootVotes = 2;             // edge matches an anchor needs
    int scoredRoots = 2;              // anchors with the most pairs that get the full (flow and area) score
    float pairDistance = 7.0f;        // pairing tolerance near the anchor...
    float pairDistanceSlope = 0.05f;  // ...growing with distance from it (elastic distortion)
    float pairAngle = 0.35f;          // radians
    int minOverlap = 12;              // floor of the common-area minutiae counts in the score
    double minOverlapFraction = 0.4;  // and of the share of each print's minutiae
    double maxOverlap = 40;           // ceiling of those counts
    double maxDensity = 0.2;          // minutiae per common flow cell (16 x 16 px) above which scores are scaled down
    // A pair counts 1 + pairCloseness * (1 - cost) in the score, cost = distance / its tolerance + angle gap /
    // pairAngle (0 to 2): with 1 an exact pair counts two, one at the edge of both tolerances nothing. On FVC2000 B
    // it cut the real cross-finger tail more than the genuine scores (pooled FNMR at FMR 0.01 %: 19.1 to 14.6 %).
    double pairCloseness = 1.0;
    // A pair counts as supported when another pair within supportReach px moved the same way (displacements within
    // supportShift px and supportAngle radians of each other); scores are scaled by the supported share to this power.
    float supportReach = 120.0f;
    float supportShift = 8.0f;
    float supportAngle = 0.3f;
    double supportPower = 0.5;
    // Off: on FVC2000 it lowers the EER (7.8 to 6.5 %) but not the error rates at the operating threshold, and it
    // costs about 0.2 ms a comparison.
    // Local descriptors (Descriptors.h): a disc of descriptorRadius px around each minutia; a neighbour counts in
    // the cells within a few descriptorSigma px of it and the direction bins within a few descriptorAngleSigma
    // radians of its direction, and a cell's bit is set above descriptorLevel. Two descriptors are compared where
    // both have at least descriptorMinCells cells and descriptorMinFlowSamples flow samples on the print and
    // descriptorMinBits bits set; their agreement is that of the neighbour bits plus descriptorFlowWeight times that
    // of the flow. When the voted anchors score from descriptorFrom to below descriptorBelow, the descriptorRoots
    // best-agreeing minutia pairs are tried as anchors too.
    // Tried after every comparison they lower the FVC2000 B mean EER (4.29 to 3.75 %) but lift the impostor tail of
    // dense prints (the threshold would be 14.9) and cost about 5 times a comparison. Tried only in the band, the
    // threshold stays and the error rates there move a little (pooled FNMR at 13.5: 19.6 to 19.0 %) while 1 to 6 in
    // 1,000 impostor comparisons pay the extra 0.1-0.4 ms. (Those figures are from before pairs were weighted by
    // closeness; the band moved with the scores, from [8, 20) to [10, 25): the same error rates, fewer impostor
    // comparisons in it.)
    float descriptorRadius = 70.0f;
    float descriptorSigma = 9.0f;
    float descriptorAngleSigma = 0.6f;
    float descriptorLevel = 0.3f;
    int descriptorMinCells = 24;
    int descriptorMinFlowSamples = 16;
    int descriptorMinBits = 8;
    float descriptorFlowWeight = 1.0f;
    int descriptorRoots = 8;
    double descriptorFrom = 10.0;
    double descriptorBelow = 25.0;
    bool flowFallback = false;           // also try the alignment found from the ridge flow alone...
    double flowFallbackBelow = 1e9;      // ...when the minutiae anchors scored below this
    int flowRotations = 3;               // rotations tried: +-flowRotations steps
    float flowRotationStep = 0.2f;       // radians
    int flowShifts = 4;                  // shifts tried: +-flowShifts steps each way
    float flowShiftStep = 20.0f;         // pixels
    float flowRegistrationFloor = 0.85f; // agreement a cell must beat to count for an alignment
    double flowFloor = 0.6;              // flow agreement (mean cos of twice the direction gap) worth nothing
    double flowPower = 1.0;
    // Records of other vendors carry no flow grid: without the flow check their impostor pairs score about twice
    // as high (up to 17 among the 24 third-party records we have), so their scores are halved.
    double noFlowFactor = 0.5;
    // Chance pairings live in small common areas: below fullOverlapCells common flow cells (16 x 16 px; 300 are
    // about 14 x 14 mm, most of a small sensor's window) the score is scaled down in proportion. This keeps the
    // impostor tail of small sensors and of pairs that barely overlap in line with that of large ones.
    double fullOverlapCells = 300;
};

struct Parameters {
    ImageLimits limits;
    SegmentationParameters segmentation;
    OrientationParameters orientation;
    FrequencyParameters frequency;
    EnhancementParameters enhancement;
    BinarisationParameters binarisation;
    ThinningParameters thinning;
    MinutiaeParameters minutiae;
    FilterParameters filters;
    QualityParameters quality;
    MatcherParameters matcher;
};

} // namespace gp::engine
