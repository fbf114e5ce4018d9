// The link area's classes and the interfaces it adds to the document and the utilities boss.
#include "host/HostIDs.h"
#include "host/IDocLinkManager.h"
#include "host/IDocLinkQuery.h"
#include "host/ILinkCopyCheck.h"
#include "host/ILinkResourceUtils.h"
#include "host/ILinkUtils.h"
#include "kernel/Kernel.h"
#include "link/Link.h"
#include "link/LinkIDs.h"

namespace hostlink {

// Fills a definition set with what the link area adds to the host: implementations, two boss
// classes that use them, and interfaces added to the document and utilities bosses. Classes and
// add-ins refer to implementations by ID. The two functions declared here are handed the same set,
// so DefineLinkClasses gathers everything in one call.
void AddDocLinkImplementations(hostkernel::DefinitionSet& set);
void AddLinkUtilsImplementations(hostkernel::DefinitionSet& set);

namespace {

void DefineLinkClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<Link>(kLinkImpl, "kLinkImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<LinkResource>(kLinkResourceImpl, "kLinkResourceImpl"));
  AddDocLinkImplementations(set);
  AddLinkUtilsImplementations(set);

  // AsImpl casts ILink and ILinkResource statically to Link and LinkResource. Pairing either
  // interface with another implementation here would make those casts undefined.
  set.classes.push_back({kLinkBoss, "kLinkBoss", {}, {{ILink::kDefaultIID, kLinkImpl}}});
  set.classes.push_back(
      {kLinkResourceBoss, "kLinkResourceBoss", {}, {{ILinkResource::kDefaultIID, kLinkResourceImpl}}});
  set.addIns.push_back({kDocBoss,
                        {{IDocLinkQuery::kDefaultIID, kDocLinkQueryImpl},
                         {IDocLinkManager::kDefaultIID, kDocLinkManagerImpl}}});
  set.addIns.push_back({kUtilsBoss,
                        {{ILinkUtils::kDefaultIID, kLinkUtilsImpl},
                         {ILinkCopyCheck::kDefaultIID, kLinkCopyCheckImpl},
                         {ILinkResourceUtils::kDefaultIID, kLinkResourceUtilsImpl}}});
}

const hostkernel::HostDefinitions gLinkDefinitions{"link", &DefineLinkClasses};

}  // namespace
}  // namespace hostlink
