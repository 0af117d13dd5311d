// Putting a locomotive on a block by pointing at one of the block's tracks: which half of the
// block the pointer is in, the target it makes, and what a click does with it.
import type { NetworkPosition } from '../geometry';

export type AssignmentSide = 'Start' | 'End';

export interface AssignmentTarget {
  block_id: number;
  side: AssignmentSide;
  position: NetworkPosition;
}

export interface BlockEnds {
  from: { track: number; port: number };
  to: { track: number; port: number };
}

export interface PathPorts {
  from_port: number;
  to_port: number;
}

/** The block of a track in the mirror's track-to-block table (an id, or a list whose first is it). */
export function blockIdOfTrack(trackToBlock: Record<string, unknown>, trackId: number): number | null {
  const entry = trackToBlock[String(trackId)];
  const id = Array.isArray(entry) ? entry[0] : entry;
  return typeof id === 'number' ? id : null;
}

/**
 * The half of the block a point of one of its tracks lies in, counted from the block's own
 * start: `fraction` runs from the path's from port (0) to its to port (1).
 */
export function assignmentSide(trackId: number, path: PathPorts, fraction: number, block: BlockEnds): AssignmentSide {
  let share = fraction;
  if (trackId === block.from.track) share = path.from_port === block.from.port ? fraction : 1 - fraction;
  else if (trackId === block.to.track) share = path.to_port === block.to.port ? fraction : 1 - fraction;
  return share < 0.5 ? 'Start' : 'End';
}

/** The target a position on a block's track makes, or null off every block. */
export function assignmentTarget(
  position: NetworkPosition,
  length: number,
  path: PathPorts | undefined,
  trackToBlock: Record<string, unknown>,
  blocks: Record<string, BlockEnds | undefined>,
): AssignmentTarget | null {
  const blockId = blockIdOfTrack(trackToBlock, position.track_id);
  const block = blockId === null ? undefined : blocks[String(blockId)];
  if (blockId === null || !block || !path) return null;
  const fraction = length > 0 ? Math.min(1, Math.max(0, position.abscissa / length)) : 0;
  return { block_id: blockId, side: assignmentSide(position.track_id, path, fraction, block), position };
}

export interface AssignmentClick {
  locoId: number;
  forward: boolean;
  invoke: (cmd: string, args: Record<string, unknown>) => Promise<unknown>;
  /** Leaves the assignment. */
  end: () => void;
  onFailure: (failure: unknown) => void;
}

/**
 * A click while a locomotive is being assigned. Off every block it does nothing and the
 * assignment goes on; on a block's track it sends the locomotive there and the assignment ends,
 * whether the command succeeds or not.
 */
export async function assignOnClick(target: AssignmentTarget | null, click: AssignmentClick): Promise<'ignored' | 'assigned' | 'failed'> {
  if (!target) {
    console.info('Locomotive assignment ignored: track is not part of a block');
    return 'ignored';
  }
  click.end();
  try {
    await click.invoke('assign_locomotive', { locoId: click.locoId, pos: target.position, forward: click.forward });
    return 'assigned';
  } catch (failure) {
    click.onFailure(failure);
    return 'failed';
  }
}
