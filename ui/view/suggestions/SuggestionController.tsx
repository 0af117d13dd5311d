// Keeps the next-rail suggestions current while a piece is being laid from a free end, lays the
// chosen one, and takes the suggestion keys before the view's own handlers see them.
import { useEffect, useMemo, useRef } from 'react';
import { useShallow } from 'zustand/react/shallow';

import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { listSettled, useSuggestionStore, type SuggestionStore } from '../../state/suggestions';
import type { PlacedTrack, ViewCatalogue } from '../geometry';
import { placeTrack, type PlaceableDefinition } from '../placement/placeTrack';
import { freePorts, type Connection, type FreePort } from '../placement/snapping';
import { SCENE_PER_MM, trackProfile } from '../scene';
import { sameNodes } from '../flex/flexEnds';
import { ghostPointer, pointerKept, rememberPointer } from '../placement/ghostPin';
import type { Baseboard } from '../baseboard/baseboardGeometry';
import { edgeCheck } from './edgeWarning';
import { overlapCheck } from './overlap';
import { placementSignature, suggestContinuations, type SuggestionPiece } from './suggestContinuations';
import { nextPlacement } from './tabPlacement';
import { suggestionKeyAction, type SuggestionKeyPress } from './suggestionKeys';
import { isTextField } from '../textField';

interface Props {
  tracks: PlacedTrack[];
  infra: ViewCatalogue;
  visibleTrackIds: Set<number> | null;
}

/** The keys the ghost takes while the pointer aims it at a port. */
const ghostKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Enter', 'Tab']);

const isAnchor = (f: FreePort, anchor: { track: number; port: number }) => f.pr.track === anchor.track && f.pr.port === anchor.port;

export function SuggestionController({ tracks, infra, visibleTrackIds }: Props) {
  const store = useEditStore();
  const laying = useEditState((s) => s.appMode === 'Edit' && s.selectedTrackDef !== null);
  const connections = useMirror((m) => m.infra.connections) as unknown as Connection[] | undefined;
  const baseboard = useMirror((m) => m.baseboard) as unknown as Baseboard | null | undefined;
  const projectScale = useEditState((s) => (s.projectMetadata as { scale?: unknown } | null)?.scale ?? null);
  const { anchor, lastDefId, query, preferredDefId, preferredPortId } = useSuggestionStore(
    useShallow((s) => ({ anchor: s.anchor, lastDefId: s.lastDefId, query: s.query, preferredDefId: s.preferredDefId, preferredPortId: s.preferredPortId })),
  );
  const free = useMemo(() => freePorts(tracks, infra, connections ?? [], { levelVisibility: visibleTrackIds }), [tracks, infra, connections, visibleTrackIds]);

  // Leaving the edit mode or putting the piece down drops the suggestions.
  useEffect(() => {
    const s = useSuggestionStore.getState();
    if (!laying && s.anchor !== null) s.clear();
  }, [laying]);

  // An anchor whose track went away (deleted, undone, another project) leaves nothing to continue:
  // kept, it would still narrow the library to the pieces of a layout no longer there. A track
  // just laid is the anchor before the mirror shows it, so only a track seen and then gone counts.
  const seenAnchorTrack = useRef<number | null>(null);
  useEffect(() => {
    if (!anchor) {
      seenAnchorTrack.current = null;
      return;
    }
    if (tracks.some((t) => t.id === anchor.track)) seenAnchorTrack.current = anchor.track;
    else if (seenAnchorTrack.current === anchor.track) {
      seenAnchorTrack.current = null;
      useSuggestionStore.getState().clear();
    }
  }, [anchor, tracks]);

  useEffect(() => {
    const s = useSuggestionStore.getState();
    if (!laying || !anchor) {
      if (s.candidates.length > 0) s.setCandidates([], anchor);
      return;
    }
    const anchorTrack = tracks.find((t) => t.id === anchor.track);
    // The piece just laid is not in the mirror yet: its list comes with it.
    if (!anchorTrack) return;
    if (!free.some((f) => isAnchor(f, anchor))) {
      s.setCandidates([], anchor);
      return;
    }
    const definitions = infra.definitions as Record<string, SuggestionPiece> | undefined;
    const scale = (anchorTrack ? definitions?.[String(anchorTrack.definition)]?.scale : undefined) ?? projectScale;
    const overlaps = overlapCheck(tracks, infra, trackProfile(scale).gauge / SCENE_PER_MM);
    const edge = edgeCheck(baseboard, infra, projectScale);
    s.setCandidates(
      suggestContinuations({ anchor, tracks, catalogue: infra as never, free, lastDefId, query, preferredDefId, preferredPortId, overlaps, edge }),
      anchor,
    );
  }, [laying, anchor, free, tracks, infra, lastDefId, query, preferredDefId, preferredPortId, baseboard, projectScale]);

  // A flexible track at the anchor is shaped before the next piece is laid at its end.
  useEffect(() => {
    const s = useSuggestionStore.getState();
    const anchorTrack = anchor ? tracks.find((t) => t.id === anchor.track) : undefined;
    const definition = anchorTrack ? infra.definitions?.[String(anchorTrack.definition)] : undefined;
    s.setShapingTrackId(laying && anchorTrack && definition?.track_type === 'Flexible' ? anchorTrack.id : null);
  }, [laying, anchor, tracks, infra]);

  // The next piece waits until the mirror shows the shape the radius field sent.
  const layWhenShaped = useSuggestionStore((s) => s.layWhenShaped);
  useEffect(() => {
    if (!layWhenShaped) return;
    const shaped = tracks.find((t) => t.id === layWhenShaped.track);
    if (!sameNodes(shaped?.flexible_data?.path ?? undefined, layWhenShaped.path)) return;
    const s = useSuggestionStore.getState();
    s.setLayWhenShaped(null);
    if (s.candidates.length > 0) s.place?.();
    else if (s.query === '') s.clear();
  }, [layWhenShaped, tracks]);

  // The current suggestion is the piece in hand; the ghost keeps to it while the pointer stays put.
  const current = useSuggestionStore((s) => s.candidates[s.index] ?? null);
  const currentKey = current && anchor ? `${anchor.track}:${anchor.port}:${current.defId}:${current.ghostPortId}` : null;
  useEffect(() => {
    if (currentKey !== null) rememberPointer();
  }, [currentKey]);
  useEffect(() => {
    if (!current) return;
    const chosen = store.getState().selectedTrackDef as { id?: number } | null;
    const definition = infra.definitions?.[String(current.defId)];
    if (definition && chosen?.id !== current.defId) void store.getState().actions.setSuggestedTrackDef(definition);
  }, [current, infra, store]);

  const latest = useRef({ free, infra });
  latest.current = { free, infra };
  useEffect(() => {
    const s = useSuggestionStore.getState();
    s.setPlace(() => {
      const { candidates, index, anchor: at } = useSuggestionStore.getState();
      const candidate = candidates[index];
      const definition = latest.current.infra.definitions?.[String(candidate?.defId)] as PlaceableDefinition | undefined;
      if (!candidate || !definition || !at) return;
      const target = latest.current.free.find((f) => isAnchor(f, at)) ?? null;
      void placeTrack(invoke, definition, latest.current.infra, latest.current.free, {
        position: candidate.pos.clone(),
        rotation: candidate.rotation,
        target,
        movingPort: candidate.ghostPortId,
        altitudeMm: candidate.altitude,
      });
    });
    return () => useSuggestionStore.getState().setPlace(null);
  }, []);

  useEffect(() => {
    if (!laying) return undefined;
    const held: SuggestionKeyPress[] = [];
    const take = (press: SuggestionKeyPress, event: KeyboardEvent | null) => {
      const s = useSuggestionStore.getState();
      const action = suggestionKeyAction(press, {
        hasAnchor: s.anchor !== null,
        candidates: s.candidates.length,
        query: s.query,
        shaping: s.shapingTrackId !== null,
        ready: listSettled(s),
      });
      if (!action) return;
      // Aimed by the pointer at a port, the ghost keeps its own arrows, Enter and Tab; a pointer
      // resting where it was at the last suggestion key aims at nothing, whatever the ghost meets.
      const aimed = ghostPointer.snapped && !s.pinned && !pointerKept(ghostPointer);
      if (aimed && (action.kind === 'step' || action.kind === 'lay' || action.kind === 'tab' || (action.kind === 'hold' && ghostKeys.has(press.key)))) return;
      event?.preventDefault();
      event?.stopImmediatePropagation();
      if (action.kind === 'hold') {
        held.push(press);
        return;
      }
      if (action.kind === 'focus-radius') {
        focusRadiusField();
        return;
      }
      // A suggestion taken by key is the one the ghost shows from now on.
      rememberPointer();
      if (action.kind !== 'clear') s.setPinned(true);
      if (action.kind === 'select') s.select(action.index);
      else if (action.kind === 'step') s.step(action.delta);
      else if (action.kind === 'lay') s.place?.();
      else if (action.kind === 'query') s.setQuery(action.text);
      else if (action.kind === 'clear') s.clear();
      else if (action.kind === 'tab') turnCurrent(action.delta, latest.current.infra, latest.current.free);
    };
    const onKey = (event: KeyboardEvent) =>
      take(
        {
          key: event.key,
          code: event.code,
          altKey: event.altKey,
          ctrlKey: event.ctrlKey,
          metaKey: event.metaKey,
          shiftKey: event.shiftKey,
          inTextField: isTextField(document.activeElement),
          inRadiusBar: document.activeElement?.closest('[data-flex-radius-bar]') != null,
        },
        event,
      );
    // The held keys, in their order, once the list of the current end is there (or the end gone).
    const release = (s: SuggestionStore) => {
      if (held.length === 0 || !listSettled(s)) return;
      for (const press of held.splice(0)) take(press, null);
    };
    const unsubscribe = useSuggestionStore.subscribe(release);
    window.addEventListener('keydown', onKey, { capture: true });
    return () => {
      unsubscribe();
      window.removeEventListener('keydown', onKey, { capture: true });
    };
  }, [laying]);

  return null;
}

/** Alt+R: the radius field of the bar, its text selected for typing over. */
function focusRadiusField() {
  const input = document.querySelector<HTMLInputElement>('[data-flex-radius-bar] [data-flex-radius-input]');
  if (!input || input.disabled) return;
  input.focus();
  input.select();
}

/**
 * Tab: the current piece's next placement (the previous with Shift) over the free ends of the
 * anchor's track; at another end the anchor moves there.
 */
function turnCurrent(delta: 1 | -1, infra: ViewCatalogue, free: readonly FreePort[]) {
  const s = useSuggestionStore.getState();
  const current = s.candidates[s.index];
  const anchor = s.anchor;
  const definition = infra.definitions?.[String(current?.defId)] as SuggestionPiece | undefined;
  if (!current || !anchor || !definition) return;
  const ends = free.filter((f) => f.pr.track === anchor.track).sort((a, b) => Number(!isAnchor(a, anchor)) - Number(!isAnchor(b, anchor)));
  const next = nextPlacement(
    ends.map((f) => f.pr),
    definition.ports ?? [],
    { end: anchor, ghostPort: current.ghostPortId },
    delta,
    (end, ghostPort) => {
      const target = ends.find((f) => isAnchor(f, end));
      return target ? placementSignature(definition, infra, ghostPort, target) : '';
    },
  );
  if (!next) return;
  if (!isAnchor({ pr: next.end } as FreePort, anchor)) s.setAnchor(next.end);
  s.prefer(current.defId, next.ghostPort);
}
