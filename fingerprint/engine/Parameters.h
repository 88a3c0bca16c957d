#pragma once

#include <array>

namespace gp::engine {

// Every tuning value of the engine, grouped by the stage it tunes. All distances are pixels at 500 dpi.

struct ImageLimits {
    int minSide = 64;         // smaller images are poor ("image too small")
    int maxSide = 2000;       // after rescaling to 500 dpi; larger are poor ("image too large")
    double minContrast = 6.0; // grey-level standard deviation below this is "blank or uniform image"
};

// Dry and wet skin and uneven pressure leave some parts of a print faint and others dark: each pixel is normalised
// against the grey level and contrast around it, a Gaussian neighbourhood of contrastSigma px. The local contrast
// never counts as less than minContrastFraction of the whole image's, so that flat background is not raised to
// ridge strength.
struct NormalisationParameters {
    double contrastSigma = 12.0;
    double minContrastFraction = 0.4;
};

struct SegmentationParameters {
    int blockSize = 8;
    double varianceFraction = 0.3; // block stddev below this fraction of the image's high percentile is background
    double minStddev = 5.0;        // and never below this absolute grey-level spread
    // Blocks with less ridge-flow coherence are background. Low, because dotted, blotchy or faint prints have little
    // coherence in the raw image; the flow refined from the enhanced ridges is reliable there.
    double minCoherence = 0.1;
    int closeBlocks = 2; // morphological closing radius (blocks)
    // Pixels removed from the mask edge, where enhancement is unreliable. Narrow, because the weak ridges at the
    // edge are cut again from the enhanced image (weakRidgeFraction) and minutiae near the edge are dropped: a wide
    // erosion only costs small and dry prints true area.
    int erodeBorder = 3;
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
    // Skeleton pixels followed to measure a minutia's direction: far enough that the skeleton's one-pixel steps
    // average out, near enough that the ridge still runs straight.
    int traceLength = 14;
    int borderDistance = 10; // minutiae closer than this to the mask edge are dropped
};

struct FilterParameters {
    // Skeleton branches from an ending to a fork shorter than this many local ridge periods are pruned as spurs.
    double spurPeriods = 1.2;
    int spurLength = 10;  // ending-bifurcation pairs still joined by a shorter branch are spurs
    int gapDistance = 14; // facing endings closer than this are a broken ridge, joined in the skeleton
    // Radians from anti-parallel allowed for a broken ridge. Wider takes in true endings of two neighbouring
    // ridges that stop side by side.
    double gapAngle = 0.5;
    int bridgeDistance = 10; // bifurcation pairs this close are a bridge or a small hole
    int clusterRadius = 12;  // minutiae with too many neighbours this close are noise
    int clusterMax = 3;
    int maxMinutiae = 100; // keep the ones furthest from the mask edge beyond this
};

struct QualityParameters {
    int minForegroundPercent = 8;   // less fingerprint area than this is "finger not on the reader"
    int minForegroundPixels = 9000; // ~ 95x95 px at 500 dpi
    // Mean ridge-flow coherence over the mask below this is "no ridge pattern". Low, because the mask takes in the
    // low-coherence parts of dotted prints; noise is refused earlier, for its tiny mask.
    double minCoherence = 0.2;
    int minMinutiae = 6; // fewer is "too few minutiae"
    // An enrolment sample needs at least minEnrolmentMinutiae minutiae of confidence enrolmentMinutiaQuality or more
    // (20 px or more inside the print, Filters.cpp): a sample with fewer is a sliver or a smudge that the record
    // gains little from, and the person is asked to touch again. On the twelve FVC B sets (impressions 1-6 offered
    // in turn, 7 and 8 as touches) the bar was chosen alike on every eleven of them, and on the set left out it cut
    // the missed touches from 19 to 18 of 240 at the one-to-one threshold (25 to 24 at 100 records, 33 to 32 at
    // 1,000), no set missing more, while 3 more of 120 enrolments needed an extra touch (29 instead of 26).
    int minEnrolmentMinutiae = 10;
    int enrolmentMinutiaQuality = 40;
};

struct MatcherParameters {
    int neighbours = 6;      // edges per minutia, to its nearest neighbours
    int probeNeighbours = 6; // of which the probe uses the nearest few
    float minEdgeLength = 8.0f;
    float maxEdgeLength = 130.0f;
    float edgeLengthTolerance = 5.0f; // plus edgeLengthSlope of the length, for skin stretch
    float edgeLengthSlope = 0.06f;
    float edgeAngleTolerance = 0.35f; // radians
    // The best alignment is fitted again to its pairs by least squares, and once more to the pairs that fit finds:
    // each fit can pair minutiae the one before left out, and they move the next. On the twelve FVC B sets,
    // with the threshold rule fitted without each set in turn, the second round lowered the missed pairs of the
    // set left out on 11 of the 12 (none rose at the one-to-one threshold) with the same false matches; a third
    // round let an impostor pair climb above the threshold. Pairs without flow on both prints are refined once: a
    // second round lifted an impostor pair of the third-party records (noFlowFactor below) above the threshold.
    int refinements = 2;
    // Minutia pairs tried as alignment anchors (chosen as below). Ranking each costs a pair count, about a third of a
    // comparison; below the eighth the true alignment is rarely found (10 lowered no error rate measurably).
    int roots = 8;
    int minRootVotes = 2; // edge matches an anchor needs
    // The vote counts neighbour edges only: where the two prints' neighbourhoods differ (minutiae missed or false,
    // skin stretched) the true anchor can have fewer votes than chance ones, while other true minutia pairs still
    // agree with the alignment it makes, and chance pairs rarely agree with each other. So the `roots` anchors are
    // the best of the rootPool best-voted pairs by their votes plus the pool pairs that agree with them, counted
    // rootAgreementsPerVote to a vote (a pair agrees when its minutiae lie within rootAgreementReach px of each
    // other, seen from the anchor's, under rotations within rootAgreementAngle radians). The pool takes pairs of
    // rootPoolVotes votes or more only: pairs of fewer are mostly chance, and most impostor pairs have few better
    // ones, so their comparisons keep the best-voted anchors at the cost of the vote alone. Two agreeing pairs make a
    // vote: counted whole, agreement lifts chance alignments of prints with similar patterns too (twice as many
    // synthetic impostor pairs reached the threshold).
    int rootPool = 24;
    float rootAgreementReach = 20.0f;
    float rootAgreementAngle = 0.35f;
    int rootPoolVotes = 3;
    int rootAgreementsPerVote = 2;
    int scoredRoots = 2;             // anchors with the most pairs that get the full (flow and area) score
    float pairDistance = 7.0f;       // pairing tolerance near the anchor...
    float pairDistanceSlope = 0.05f; // ...growing with distance from it (elastic distortion)
    float pairAngle = 0.35f;         // radians
    int minOverlap = 12;             // floor of the common-area minutiae counts in the score
    double minOverlapFraction = 0.4; // and of the share of each print's minutiae
    double maxOverlap = 40;          // ceiling of those counts
    double maxDensity = 0.2;         // minutiae per common flow cell (16 x 16 px) above which scores are scaled down
    // A pair counts 1 + pairCloseness * (1 - cost) in the score, cost = distance / its tolerance + angle gap /
    // pairAngle (0 to 2): with 1 an exact pair counts two, one at the edge of both tolerances nothing. Chance pairs
    // of different fingers mostly lie near the edge of the tolerances, true pairs near their centre.
    double pairCloseness = 1.0;
    // A pair counts as supported when another pair within supportReach px moved the same way (displacements within
    // supportShift px and supportAngle radians of each other); scores are scaled by the supported share to this power.
    float supportReach = 120.0f;
    float supportShift = 8.0f;
    float supportAngle = 0.3f;
    double supportPower = 0.5;
    // Local descriptors (Descriptors.h): a disc of descriptorRadius px around each minutia; a neighbour counts in
    // the cells within a few descriptorSigma px of it and the direction bins within a few descriptorAngleSigma
    // radians of its direction, and a cell's bit is set above descriptorLevel. Two descriptors are compared where
    // both have at least descriptorMinCells cells and descriptorMinFlowSamples flow samples on the print and
    // descriptorMinBits bits set; their agreement is that of the neighbour bits plus descriptorFlowWeight times that
    // of the flow. When the voted anchors score from descriptorFrom to below descriptorBelow, the descriptorRoots
    // best-agreeing minutia pairs are tried as anchors too. Only in that band: clear misses and clear matches gain
    // nothing from them, while every extra anchor is another chance for an impostor pair (dense prints above all)
    // and the search costs several comparisons. The flow part samples rings of descriptorFlowRadii px.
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
    std::array<float, 3> descriptorFlowRadii = {28.0f, 52.0f, 76.0f};
    double flowFloor = 0.6; // flow agreement (mean cos of twice the direction gap) worth nothing
    double flowPower = 1.0;
    // Ridge spacing is a trait of the finger that minutiae and flow do not show, and chance pairings of different
    // fingers rarely agree in it: where both prints carry periods, the score is scaled by
    // exp(periodSlope * (periodNeutral - gap)) kept within [periodLeast, periodMost], the gap being the mean
    // absolute difference of the periods over the common cells as a share of the probe's (MatchDetail): 1.2 up to a
    // gap of 0.027, 1 at 0.05, 0.85 from 0.07 on. On the twelve FVC B sets the gap of genuine pairs has a median of
    // 0.034, that of impostor pairs scoring above 8 one of 0.097. A small common area can agree by chance (the
    // impostor pairs near the threshold that agree closely do so on 110 to 150 cells), so a factor above 1 is given in
    // full only from periodFullCells common period cells on (32 x 32 px; 88 are about 350 flow cells) and in
    // proportion below. Chosen on every eleven of the sets
    // (fewest missed genuine pairs with no more impostor pairs above 12, 14, 14.5, 16 or 18 and no higher leave-one-out
    // threshold there) and applied to the twelfth, the rule lowered the missed pairs of the set left out; these
    // values meet those bounds on all twelve, where they leave the impostor tail lighter than before at every one of
    // those scores.
    double periodNeutral = 0.05;
    double periodSlope = 8.0;
    double periodLeast = 0.85;
    double periodMost = 1.2;
    double periodFullCells = 88;
    // Records of other vendors carry no flow grid: without the flow check impostor pairs score more than twice as
    // high, so their scores are scaled down to 0.38 (the highest of the 192 impostor pairs of 24 third-party
    // records of 3 fingers then scores 11.8, under the threshold, while 74 of their 84 genuine pairs reach it).
    double noFlowFactor = 0.38;
    // Chance pairings live in small common areas: below fullOverlapCells common flow cells (16 x 16 px; 300 are
    // about 14 x 14 mm, most of a small sensor's window) the score is scaled down in proportion. This keeps the
    // impostor tail of small sensors and of pairs that barely overlap in line with that of large ones.
    double fullOverlapCells = 300;
    // The impostor score tail, fitted by maximum likelihood to 414,720 impostor pairs of the twelve FVC B sets (the
    // cross-finger pairs of each set and all pairs across sets, bar same-numbered fingers of the two sets that share
    // fingers): the top 1 in 1,000 lie above 7.25, and above it an impostor pair exceeds 7.25 + y with chance
    // 1e-3 * (1 - 0.069 * y / 1.457)^(1 / 0.069), a generalised Pareto tail (it predicts 10.3, 1.6, 0.2 and 0.01
    // pairs at 12, 14, 16 and 18 against 9, 2, 0 and 0 seen). Its shape (-0.07, give or take 0.05) would end the tail,
    // but the pairs do not show that: the exponential tail from the same point (mean excess 1.36) fits them too and
    // lies higher, so each rule below takes the higher of the two. Fitted without each set in turn the tail predicts
    // the left-out set's pairs above 9 to 12 to within a factor of three: single sensors lie up to that much above
    // the pooled tail, and the rules below keep a factor of five to spare. Each rule is the highest the method gives
    // on the pooled pairs or on any of those twelve fits, not the pooled one alone.
    //
    // Scores at or above threshold mean the same finger (defaultThreshold()): where the tail reaches 1 in 100,000,
    // so that a sensor five times above it still keeps 1 in 10,000: 12.99 pooled (13.52 exponential), 12.51 to 13.19
    // without each set in turn (13.38 to 13.74 exponential). With the rule fitted without each set, the set left out
    // has at most 1 false match in its 2,880 pairs (fvc2004 DB2) and at most 1 in its 63,360 pairs with the other
    // sets; 10 of 1,273,600 synthetic impostor pairs (200 fingers x 8 impressions, seed 1) reach 13.8.
    double threshold = 13.8;
    // Open-set identification: the best record must score at least max(threshold, identificationBase +
    // identificationPerDecade * log10(view pairs searched)) and lead every other record by identificationMargin.
    // A stranger's touch is one chance of a false match per view pair, so with N pairs it is identified with chance
    // about N times the per-pair rate; the rule keeps that at 1 in 1,000 touches with the factor five above to
    // spare, that is a per-pair rate of 2e-4 / N: under the pooled fit 12.99 at N = 20, 14.61 at 100, 16.64 at
    // 1,000, 17.71 at 4,000 (1,000 records of 4 views), 18.37 at 10,000 (exponential 13.52, 15.72, 18.85, 20.74,
    // 21.99), and at most 13.74, 16.01, 19.33, 21.34 and 22.66 on any fit without one set (exponential; the Pareto
    // fits lie lower). The line 8.69 + 3.93 per decade asks 13.80, 16.55, 20.48, 22.85 and 24.41 there: on or above
    // every one of those curves up to 40,000 pairs (10,000 records), and steeper than any fit's tenfold step (3.07 to
    // 3.70), so that it holds where the fits rest on fewest pairs. The margin is one tenfold step of the tail (its
    // scale * ln 10: 3.35 pooled, up to 3.704 without one set): with a runner-up closer than that the best is not
    // clearly ahead, and the touch is refused rather than given to either.
    double identificationBase = 8.69;
    double identificationPerDecade = 3.93;
    double identificationMargin = 3.71;
};

struct Parameters {
    ImageLimits limits;
    NormalisationParameters normalisation;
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
