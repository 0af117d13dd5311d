// What the view keeps of the open project outside React, in caches of module scope: each one is
// let go once another project replaces it, before the new one is fetched, so that the page never
// holds a closed project's drawings beside the new project's.
const releases = new Set<() => void>();

/** Registers what lets a cache go; it is called each time a project is replaced. */
export function releasedWithProject(release: () => void): void {
  releases.add(release);
}

/** Lets go every cache of the project that was open ("project-loaded": another one replaced it). */
export function releaseProjectCaches(): void {
  for (const release of releases) release();
}
