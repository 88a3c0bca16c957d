/*
 * Returns a uniformly white 8-bit image of the synthetic width and height for each impression;
 * seed, finger and impression number do not change it.
 */
#include "fingerprint/engine/Synthetic.h"

namespace gp::engine {

SyntheticFinger::SyntheticFinger(std::uint64_t seed, int finger)
    : m_seed(seed), m_finger(finger), m_pattern(PatternClass::Arch),
      m_ridges(cv::Mat::zeros(kSyntheticHeight, kSyntheticWidth, CV_32F))
{
}

Image SyntheticFinger::impression(int impression) const
{
    (void)impression;
    Image image;
    image.pixels = cv::Mat(kSyntheticHeight, kSyntheticWidth, CV_8U, cv::Scalar(255));
    return image;
}

} // namespace gp::engine
