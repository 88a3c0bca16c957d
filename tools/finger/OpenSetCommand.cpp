// openset: the station's question on a folder of <finger>_<impression> images. The first fingers (by id) are
// enrolled, one template each from the chosen impressions; their other chosen impressions are genuine touches and
// every impression of the remaining fingers is a stranger's touch. Each touch is searched against all templates.
#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>

#include "fingerprint/engine/Enrolment.h"
#include "fingerprint/engine/Matcher.h"
#include "tools/finger/Cli.h"
#include "tools/finger/Progress.h"

namespace gp::finger {

namespace {

// The images of one folder by finger id, then impression number.
std::map<int, std::map<int, std::string>> imagesOf(const std::string& dir)
{
    std::map<int, std::map<int, std::string>> images;
    for (const FingerImage& image : fingerImages(dir))
        images[image.finger][image.impression] = image.path;
    return images;
}

struct Touch {
    std::string path;
    int finger = -1; // index of the enrolled finger it belongs to; -1 for a stranger
    std::optional<engine::Extraction> extraction;
};

} // namespace

int runOpenSet(const Arguments& a)
{
    if (a.positional.size() != 1)
        throw UsageError("openset takes one folder");
    if (!a.enrolled || *a.enrolled < 1)
        throw UsageError("openset needs --enrolled N, N at least 1");
    if (a.enrol.empty() || a.enrol.size() > engine::kMaxEnrolmentSamples)
        throw UsageError("openset needs --enrol with 1 to 4 impressions");
    if (a.probe.empty())
        throw UsageError("openset needs --probe with at least one impression");
    const auto images = imagesOf(a.positional[0]);
    if (images.size() <= static_cast<std::size_t>(*a.enrolled))
        throw engine::EngineError("the folder holds " + std::to_string(images.size()) +
                                  " fingers: none left as strangers");

    // Every image used, extracted once (in parallel); an unreadable one counts as a poor scan.
    std::vector<Touch> enrolment, touches;
    int index = 0;
    for (const auto& [id, impressions] : images) {
        const bool enrolled = index < *a.enrolled;
        for (const auto& [impression, path] : impressions) {
            if (!enrolled)
                touches.push_back({path, -1, {}});
            else if (std::find(a.probe.begin(), a.probe.end(), impression) != a.probe.end())
                touches.push_back({path, index, {}});
            if (enrolled && std::find(a.enrol.begin(), a.enrol.end(), impression) != a.enrol.end())
                enrolment.push_back({path, index, {}});
        }
        ++index;
    }
    Progress extracting("extracting", enrolment.size() + touches.size());
    const auto extractInto = [&](std::vector<Touch>& list) {
        parallelFor(list.size(), a.threads, [&](std::size_t i) {
            try {
                engine::Extraction e = extractFile(list[i].path, a.dpi);
                if (!e.quality.poor)
                    list[i].extraction = std::move(e);
            } catch (const engine::EngineError&) {
            }
            extracting.advance();
        });
    };
    extractInto(enrolment);
    extractInto(touches);
    extracting.finish();

    // One template per enrolled finger from its good enrolment images, taken in turn as the enrolment control takes
    // them: an image that matches none of those taken before it is left out. A finger with none keeps an empty record.
    std::vector<std::vector<engine::Extraction>> samples(static_cast<std::size_t>(*a.enrolled));
    std::vector<std::vector<engine::FeatureSet>> taken(samples.size());
    int leftOut = 0;
    for (const Touch& t : enrolment) {
        if (!t.extraction)
            continue;
        const auto finger = static_cast<std::size_t>(t.finger);
        if (!engine::matchesEarlierSamples(taken[finger], t.extraction->features)) {
            ++leftOut;
            continue;
        }
        taken[finger].push_back(t.extraction->features);
        samples[finger].push_back(*t.extraction);
    }
    std::vector<engine::MatchTemplate> gallery;
    int unenrolled = 0;
    for (const auto& views : samples) {
        unenrolled += views.empty();
        gallery.push_back(views.empty() ? engine::MatchTemplate() : engine::MatchTemplate(engine::enrol(views)));
    }

    struct Outcome {
        std::atomic<int> genuine{0}, genuinePoor{0}, missed{0}, wrong{0}, strangers{0}, strangersPoor{0}, accepted{0};
    } o;
    Progress searching("searching", touches.size());
    parallelFor(touches.size(), a.threads, [&](std::size_t i) {
        const Touch& t = touches[i];
        const bool stranger = t.finger < 0;
        ++(stranger ? o.strangers : o.genuine);
        if (!t.extraction) {
            // A poor scan gives no key: a genuine one is missed, a stranger's is turned away.
            ++(stranger ? o.strangersPoor : o.genuinePoor);
            if (!stranger)
                ++o.missed;
            searching.advance();
            return;
        }
        const engine::SearchResult r = engine::search(gallery, engine::MatchTemplate(t.extraction->features));
        if (stranger)
            o.accepted += r.identified.has_value();
        else if (!r.identified)
            ++o.missed;
        else if (*r.identified != static_cast<std::size_t>(t.finger))
            ++o.wrong;
        searching.advance();
    });
    searching.finish();
    std::cout << "enrolled " << *a.enrolled << " fingers";
    if (unenrolled > 0)
        std::cout << " (" << unenrolled << " without a good enrolment image)";
    if (leftOut > 0)
        std::cout << " (" << leftOut << " enrolment images left out: not of the finger taken before them)";
    std::cout << "\n"
              << "genuine " << o.genuine << " (" << o.genuinePoor << " poor)\n"
              << "missed " << o.missed << "\n"
              << "wrong finger " << o.wrong << "\n"
              << "strangers " << o.strangers << " (" << o.strangersPoor << " poor)\n"
              << "false accepts " << o.accepted << "\n";
    return kExitOk;
}

} // namespace gp::finger
