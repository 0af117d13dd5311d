// The layout view in the main column: it waits for the saved camera, then shows the view of the
// open project with the mirror's tracks under the level filter. The main view owns the 2D/3D
// flag, the theme, the labels and the fit counter; the saved camera sets the flag.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';

import { invoke } from '../state/bridge';
import { useEditState } from '../state/edit/EditProvider';
import { useBackendEvent } from '../state/events';
import { sortedLevels, visibleTrackIds as visibleIds, type LevelTable } from '../state/levelHelpers';
import { useMirror } from '../state/mirror';
import type { PlacedTrack, ViewCatalogue } from '../view/geometry';
import { BaseboardLayer } from '../view/baseboard/BaseboardLayer';
import type { DesignIssue } from '../view/design/designChecks';
import { DesignWarnings } from '../view/design/DesignWarnings';
import { RealLengthLabels } from '../view/design/RealLengthLabels';
import { PickLayer } from '../view/picking/PickLayer';
import { ReliefLayers } from '../view/relief/ReliefLayers';
import { ReliefProvider } from '../view/relief/ReliefProvider';
import { TerrainLayer } from '../view/terrain/TerrainLayer';
import { groundHeight, useWorkingTerrain } from '../view/terrain/workingTerrain';
import { autoFitStep } from '../view/cameraFit';
import { TrackCanvas, type CameraState, type LabelOptions } from '../view/TrackCanvas';
import { InteractionHint } from '../view/selection/InteractionHint';
import { TrackSuggestionBar } from '../view/suggestions/TrackSuggestionBar';

/** WebGL is there in the web view; a page without it (a test's document) shows no view. */
function canDraw(): boolean {
  return typeof WebGL2RenderingContext !== 'undefined';
}

const EMPTY = {};

// The layers in the view read what they draw themselves; an edit of the tracks draws again only
// those that take the tracks.
const SteadyDesignWarnings = memo(DesignWarnings);
const SteadyRealLengthLabels = memo(RealLengthLabels);
const SteadyTerrainLayer = memo(TerrainLayer);
const SteadyReliefLayers = memo(ReliefLayers);
const SteadyBaseboardLayer = memo(BaseboardLayer);

export interface LayoutViewHostProps {
  is3D: boolean;
  /** The saved camera's view, when a project brings one. */
  onSavedIs3D: (is3D: boolean) => void;
  light: boolean;
  labels: LabelOptions;
  fitVersion: number;
  onToggleTurnout?: (id: number) => void;
  issues?: DesignIssue[];
  children?: ReactNode;
}

const heldWeakly = (value: unknown) => (value !== null && typeof value === 'object' ? new WeakRef(value) : null);

export function LayoutViewHost({ is3D, onSavedIs3D, light, labels, fitVersion, onToggleTurnout, issues = [], children }: LayoutViewHostProps) {
  const [ready, setReady] = useState(false);
  const saved = useRef(onSavedIs3D);
  saved.current = onSavedIs3D;
  // The caller may hand a new function on each render; the tracks keep one that calls the latest.
  const toggle = useRef(onToggleTurnout);
  toggle.current = onToggleTurnout;
  const stableToggle = useCallback((id: number) => toggle.current?.(id), []);
  const [restore, setRestore] = useState<{ version: number; state: CameraState | null }>({ version: 0, state: null });

  // A project without a saved camera (an example, an older file) opens with its layout in sight:
  // the view is fitted once its tracks are in the mirror, or not at all when it has none.
  const [fitPending, setFitPending] = useState(false);
  const [autoFits, setAutoFits] = useState(0);
  // What the mirror held when the project was loaded: its refetch may land before the camera's
  // answer, so the wait compares with the mirror of that moment, not of the answer's. Its tracks
  // are only compared with, so they are held weakly: kept, they would keep the closed project's
  // whole table alive for as long as the next one is open.
  const shownMirror = useRef<{ identity: unknown; tracksTable: unknown }>({ identity: null, tracksTable: null });
  const atLoad = useRef<{ identity: unknown; tracksTable: WeakRef<object> | null }>({ identity: null, tracksTable: null });
  const readCamera = useCallback(() => {
    const { identity, tracksTable } = shownMirror.current;
    atLoad.current = { identity, tracksTable: heldWeakly(tracksTable) };
    invoke<CameraState | null>('get_camera_state', {}).then(
      (state) => {
        const hasState = Boolean(state && typeof state === 'object');
        if (state && hasState) {
          saved.current(state.is_3d !== false);
          setRestore((r) => ({ version: r.version + 1, state }));
        }
        setFitPending(!hasState);
        setReady(true);
      },
      () => setReady(true),
    );
  }, []);
  useEffect(() => readCamera(), [readCamera]);
  useBackendEvent('project-loaded', readCamera);

  const tracksTable = useMirror((m) => m.infra.tracks.entities) as unknown as Record<string, PlacedTrack>;
  const definitions = useMirror((m) => m.infra.definitions ?? EMPTY);
  const paths = useMirror((m) => m.infra.paths ?? EMPTY);
  const ports = useMirror((m) => m.infra.ports ?? EMPTY);
  const levels = useMirror((m) => m.infra.levels) as LevelTable | undefined;
  const hidden = useEditState((s) => s.levelView.hidden);

  const tracks = useMemo(() => Object.values(tracksTable), [tracksTable]);
  // The mirror holds the opened project once it was refetched (a new identity) and its tracks
  // were replaced; until then it may still hold those of the project before.
  const identity = useEditState((s) => s.projectIdentity);
  shownMirror.current = { identity, tracksTable };
  useEffect(() => {
    if (!fitPending) return;
    const filled = identity !== atLoad.current.identity && tracksTable !== atLoad.current.tracksTable?.deref();
    const next = autoFitStep(tracks.length, filled);
    if (next === 'wait') return;
    setFitPending(false);
    if (next === 'fit') setAutoFits((n) => n + 1);
  }, [fitPending, tracks.length, identity, tracksTable]);
  const infra = useMemo(() => ({ definitions, paths, ports }) as ViewCatalogue, [definitions, paths, ports]);
  const view = useMemo(() => ({ levels: sortedLevels(levels), hidden }), [levels, hidden]);
  const visible = useMemo(
    () => visibleIds(tracks as never, infra as never, view),
    [tracks, infra, view],
  );
  const visibleLevelAltitudes = useMemo(
    () => view.levels.filter((l) => !hidden.includes(l.id)).map((l) => l.altitude ?? 0),
    [view, hidden],
  );

  const terrain = useWorkingTerrain();
  const heightAt = useMemo(() => groundHeight(terrain), [terrain]);

  const shownTracks = useMemo(() => (visible ? tracks.filter((t) => visible.has(t.id)) : tracks), [tracks, visible]);

  return (
    // A press in the view before the fit: the user has taken the camera in hand.
    <div className="track-view-container" onPointerDownCapture={() => setFitPending(false)}>
      {ready && canDraw() ? (
      <ReliefProvider grid={terrain} tracks={tracks} infra={infra}>
      <TrackCanvas
        is3D={is3D}
        isLightMode={light}
        tracks={tracks}
        infra={infra}
        visibleTrackIds={visible}
        visibleLevelAltitudes={visibleLevelAltitudes}
        showLabels={labels}
        fitVersion={fitVersion + autoFits}
        restoreCameraVersion={restore.version}
        restoreCameraState={restore.state}
        onToggleTurnout={stableToggle}
      >
        <PickLayer tracks={shownTracks} infra={infra} />
        <SteadyDesignWarnings issues={issues} visibleTrackIds={visible} />
        <SteadyRealLengthLabels visibleTrackIds={visible} />
        <SteadyTerrainLayer grid={terrain} />
        <SteadyReliefLayers />
        <SteadyBaseboardLayer heightAt={heightAt} />
      </TrackCanvas>
      </ReliefProvider>
      ) : null}
      <TrackSuggestionBar />
      <InteractionHint />
      {children}
    </div>
  );
}
